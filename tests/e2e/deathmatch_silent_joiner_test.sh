#!/usr/bin/env bash
# A joiner whose link dies in the middle of a round. Neither side hears from
# the other again: the joiner shows its connection as lost once its server
# has been silent for four of the server's ping intervals (about 8 s), and
# the host's server, which has heard no answer for six (about 12 s), drops
# it, so its row leaves the host's board. With the link back, the joiner
# joins the same round again and the host's board lists both once more.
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
await_board board_both 2 "the host's board never listed the joiner"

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
    if board_lists board_alone 1; then dropped=$(since "$cut"); fi
  fi
  [ -n "$lost" ] && [ -n "$dropped" ] && break
  sleep 0.25
done
[ -n "$lost" ] || { echo "the joiner never showed the connection as lost"; exit 1; }
[ -n "$dropped" ] || { cat "$work/board_alone.txt"; echo "the host's board still lists the joiner"; exit 1; }
echo "connection lost on the joiner $lost s after the cut; the joiner off the host's board after $dropped s"
# Each side last heard the other at most a ping interval (about 2 s) before
# the cut; the rest is room for a busy machine's screenshots.
awk -v t="$lost" 'BEGIN { exit !(t > 5 && t < 14) }' || { echo "the joiner's error screen came at the wrong time"; exit 1; }
awk -v t="$dropped" 'BEGIN { exit !(t > 9 && t < 20) }' || { echo "the host dropped the joiner at the wrong time"; exit 1; }

use joiner
press Escape
sleep 1
snap menus
expect_main_menu menus

# The link comes back; the joiner joins the same round again.
ip link set "${pair_links[0]}" up
join_deathmatch "$(pair_host_address 0)" "$port"
await_waiting back 60 "the arena again"
await_board board_again 2 "the joiner who came back is not on the host's board"
echo "a link dead mid-round is given up on both sides, and the joiner can come back"
