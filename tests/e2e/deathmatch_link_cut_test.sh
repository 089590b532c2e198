#!/usr/bin/env bash
# A joiner whose link goes dead just as the round ends: the host's game goes
# on to its next round, and the joiner, which hears nothing more from it,
# gives the connection up after the silence it allows its server (8 s, as
# the game itself counts it) and shows it as lost, instead of waiting on
# "Loading next level..." for good. Escape then takes it to the main menu,
# and the host's next round has no place for it.
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/deathmatch_pair.sh"
pair_shots=deathmatch_link_cut
source "$here/play_menus.sh"

# Rounds of a quarter minute: each is over once its time is.
pair_alone_match 3 1
# Both on the host's board (which comes up on Tab once the player has been
# in the race).
use host
press Up
await_board host board_both 2 "the host's board does not list both players"

# The round's end brings the joiner's scoreboard up ("Loading next
# level..."); the host's server sets the next round up 3 s later, so the
# board is looked for without a pause between looks.
use joiner
ended=0
for _ in $(seq 1 400); do
  snap round_end
  screens waiting "$work/round_end.png" > "$work/round_end.txt" || true
  if grep -q "scoreboard is up" "$work/round_end.txt"; then ended=1; break; fi
  alive "while the round ran"
done
[ "$ended" -eq 1 ] || { echo "the round never ended on the joiner's screen"; exit 1; }

# The cable between them is pulled for the rest of the test.
ip link set "${pair_links[0]}" down
cut=$(date +%s.%N)
echo "link cut as the round ended"

# The joiner gives the silent server up after its bound, as it counts it.
silence_given_up joiner '^net: client: lost: nothing heard from the server' 8 10.5
# Until the error screen, the joiner stays on the round's board, or, on a
# machine so busy that the next round's set-up reached it before the cut,
# waits to spawn in that round: never on the way into a new join, whose
# failure would prove nothing here.
shown=""
for _ in $(seq 1 120); do
  alive "while the joiner waited on a dead link"
  snap lost
  if error_shown lost; then shown=$(since "$cut"); break; fi
  if ! screens waiting "$work/lost.png" > "$work/lost.txt"; then
    grep -q "scoreboard is up" "$work/lost.txt" || { echo "the joiner left the game before the error screen"; exit 1; }
  fi
  sleep 0.25
done
[ -n "$shown" ] || { echo "the joiner never showed the connection as lost"; exit 1; }
echo "connection lost shown $shown s after the cut"

press Escape
sleep 1
alive "after Escape on the error screen"
snap menus
expect_main_menu menus

# The host went on into its next round without the joiner.
use host
await_waiting next 120 "the next round"
alive "in the next round"
# Its board lists the host alone.
press Up
await_board host board_alone 1 "the host's board still lists the joiner"
echo "a dead link is noticed: error screen after $shown s, main menu on Escape, the host plays on"
