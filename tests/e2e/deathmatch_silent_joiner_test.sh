#!/usr/bin/env bash
# A player who joins in the middle of a round is on every board at once:
# the host's and the other joiner's. Then the first joiner's link dies.
# Neither side hears from the other again: the joiner gives its connection
# up once its server has been silent for 8 s and shows it as lost, and the
# host's server, which has heard nothing from it for 12 s, drops it, so its
# row leaves the host's board and the other joiner's. Each game says how
# long the silence was, as it counted it. With the link back, the joiner
# joins the same round again and the host's board lists all three once more.
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/deathmatch_pair.sh"
pair_shots=deathmatch_silent
source "$here/play_menus.sh"

# Rounds of five minutes, all of this within the first, however long a busy
# machine takes to bring the third game in. The third game starts beside the
# first two and walks to its join, to come in later.
pair_alone_match 0 5 late
# Both on the host's board, while the round runs. (The board comes up on Tab
# once the player has been in the race.)
use host
press Up
await_board host board_both 2 "the host's board never listed the joiner"

# A third player comes in the middle of the round, from a machine of its own.
beside_done late
use late
join_connect
await_waiting arena 60 "the arena"
press Up
use joiner
press Up
await_board joiner board_three 3 "the joiner's board does not list the player who came mid-round"
await_board host board_three 3 "the host's board does not list the player who came mid-round"

ip link set "${pair_links[0]}" down
cut=$(date +%s.%N)
echo "link cut in the middle of the round"

# Each side gives the other up for its silence, as counted by the game
# itself (a busy machine's screenshots would only blur the times): the
# joiner after 8 s, the host after 12 s, each within a keep-alive or two
# of its bound.
silence_given_up joiner '^net: client: lost: nothing heard from the server' 8 10.5
silence_given_up host '^net: server slot [0-9]: lost: nothing heard' 12 14.5
# The player sees it: the error screen on the joiner, the joiner's row gone
# from the host's board.
lost=""
for _ in $(seq 1 120); do
  alive "while the link was dead"
  use joiner
  snap lost
  if error_shown lost; then lost=$(since "$cut"); break; fi
  sleep 0.25
done
[ -n "$lost" ] || { echo "the joiner never showed the connection as lost"; exit 1; }
echo "connection lost shown on the joiner $lost s after the cut"
await_board host board_dropped 2 "the host's board still lists the joiner"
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
