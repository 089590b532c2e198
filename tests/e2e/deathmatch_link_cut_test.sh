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
# level..."); the host's server sends the next round 3 s later. The cable
# between them is pulled, for the rest of the test, as soon as the board is
# seen. A machine so busy that the next round still reached the joiner
# first makes the try tell nothing: the cable goes back in, the joiner
# comes into that round, and its end is the next try.
given_up=""
for try in 1 2 3; do
  use joiner
  before=$(grep -c '^net: client: ' "${game_out[joiner]}" || true)
  python3 "$here/cut_at_board.py" "$wid" "$pid" "${pair_links[0]}" 180 "$shots/${shot_prefix}_board_$try.png" ||
    { echo "the round never ended on the joiner's screen"; exit 1; }
  cut=$(date +%s.%N)
  # The joiner's next line about its connection tells which it heard last.
  line=$(next_line joiner '^net: client: ' "$before") || { echo "$line"; exit 1; }
  echo "joiner: $line"
  if [[ "$line" == "net: client: lost: nothing heard from the server"* ]]; then
    given_up=$line
    break
  fi
  echo "try $try tells nothing: the joiner had left for the next round before the cut"
  ip link set "${pair_links[0]}" up
  await_waiting "next_$try" 120 "the next round"
done
[ -n "$given_up" ] || { echo "in no try was the link cut before the next round reached the joiner"; exit 1; }
echo "link cut as the round ended"
# The joiner gave the silent server up after its bound, as it counts it.
silence_within joiner "$given_up" 8 10.5
# The joiner's line says it gave up the round's own connection, not one
# into the next round, so the error screen that follows is that round's.
look_until lost "the connection error screen" error_shown lost
shown=$(since "$cut")
echo "connection lost shown $shown s after the cut"

press Escape
expect_main_menu menus

# The host went on into its next round without the joiner.
use host
await_waiting next 120 "the next round"
alive "in the next round"
# Its board lists the host alone.
press Up
await_board host board_alone 1 "the host's board still lists the joiner"
echo "a dead link is noticed: error screen after $shown s, main menu on Escape, the host plays on"
