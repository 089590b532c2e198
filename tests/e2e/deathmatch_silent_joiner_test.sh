#!/usr/bin/env bash
# A player who joins in the middle of a round is on every board at once:
# the host's and the other joiner's. Then the first joiner's link dies.
# Neither side hears from the other again: the joiner shows its connection
# as lost once its server has been silent for four of the server's ping
# intervals (about 8 s), and the host's server, which has heard no answer
# for six (about 12 s), drops it, so its row leaves the host's board and the
# other joiner's. With the link back, the joiner joins the same round again
# and the host's board lists all three once more.
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/deathmatch_pair.sh"
pair_shots=deathmatch_silent
click_settle=0.4
source "$here/play_menus.sh"

# Rounds of two minutes, all of this within the first.
pair_alone_match 0 2
# Both on the host's board, while the round runs. (The board comes up on Tab
# once the player has been in the race.)
use host
press Up
await_board host board_both 2 "the host's board never listed the joiner"

# A third player comes in the middle of the round, from a machine of its own.
start_joiner late
use late
wait_for_menus
join_deathmatch "$(pair_host_address 1)" "$port" 2
await_waiting arena 60 "the arena"
press Up
use joiner
press Up
await_board joiner board_three 3 "the joiner's board does not list the player who came mid-round"
await_board host board_three 3 "the host's board does not list the player who came mid-round"

ip link set "${pair_links[0]}" down
cut=$(date +%s.%N)
echo "link cut in the middle of the round"

# The joiner's error screen, and the joiner's row gone from the host's
# board: whichever comes first is looked for first.
lost="" dropped=""
for _ in $(seq 1 60); do
  alive "while the link was dead"
  if [ -z "$lost" ]; then
    use joiner
    snap lost
    error_shown lost && lost=$(since "$cut")
  fi
  if [ -z "$dropped" ]; then
    use host
    if board_lists board_dropped 2; then dropped=$(since "$cut"); fi
  fi
  [ -n "$lost" ] && [ -n "$dropped" ] && break
  sleep 0.25
done
[ -n "$lost" ] || { echo "the joiner never showed the connection as lost"; exit 1; }
[ -n "$dropped" ] || { cat "$work/board_dropped.txt"; echo "the host's board still lists the joiner"; exit 1; }
echo "connection lost on the joiner $lost s after the cut; the joiner off the host's board after $dropped s"
# Each side last heard the other at most a ping interval (about 2 s) before
# the cut; the rest is room for a busy machine's screenshots.
awk -v t="$lost" 'BEGIN { exit !(t > 5 && t < 14) }' || { echo "the joiner's error screen came at the wrong time"; exit 1; }
awk -v t="$dropped" 'BEGIN { exit !(t > 9 && t < 20) }' || { echo "the host dropped the joiner at the wrong time"; exit 1; }

await_board late board_dropped 2 "the other joiner's board still lists the joiner"

use joiner
press Escape
sleep 1
snap menus
expect_main_menu menus

# The link comes back; the joiner joins the same round again.
ip link set "${pair_links[0]}" up
join_deathmatch "$(pair_host_address 0)" "$port"
await_waiting back 60 "the arena again"
await_board host board_again 3 "the joiner who came back is not on the host's board"
echo "a link dead mid-round is given up on both sides, and the joiner can come back"
