#!/usr/bin/env bash
# A DeathMatch between two real game processes, each on its own display: the
# host (with its computer drivers) and a joiner in a network namespace of its
# own, so datagrams go both ways as between two machines. Both get there
# through the menus; the joiner says something in the chat, which the host's
# screen shows; both players spawn and crash until the round is over, and
# then both scoreboards list the same players with the same kills and deaths
# (and the joiner's own ping, which only datagrams carry); then the next
# round starts on both screens.
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/deathmatch_pair.sh"
source "$here/play_menus.sh"

start_host host
start_joiner joiner
echo "the joiner plays over: $pair_path"
port=$(pair_free_port)
beside joiner walk_to_join "$(pair_host_address 0)" "$port"
use host
wait_for_menus
# A 45 s match: time to join, talk and crash, then the round ends.
host_deathmatch "$port" 1
started=$SECONDS
beside_done joiner
use joiner
join_connect
echo "joined $((SECONDS - started)) s into the round"

# Both in the arena, waiting to spawn.
for name in host joiner; do
  use "$name"
  await_waiting arena 60 "the arena"
done

# A chat line from the joiner, relayed by the host's server to the host's
# own screen. Only such a long line reaches the end of the message list.
# The news of the join (a line for every player, a line's height apart)
# reaches far down the screen and takes a good while to rise off it.
use host
for _ in $(seq 1 60); do
  snap before_chat
  screens clear "$work/before_chat.png" > /dev/null && break
  sleep 0.5
done
use joiner
press Return
xdotool type --window "$wid" --delay 60 "WWWWWWWWWWWWWWWWWWWW"
press Return
use host
heard=0
for _ in $(seq 1 12); do
  snap chat
  if screens newline "$work/before_chat.png" "$work/chat.png"; then heard=1; break; fi
  sleep 0.25
done
[ "$heard" -eq 1 ] || { echo "the joiner's chat line never reached the host's screen"; exit 1; }

# The round: both players spawn (boost), drive into a wall and spawn again
# until the time is up; the round ends once the computer drivers are down
# to one. Then both scoreboards must tell the same story.
play_round
echo "the round ended $((SECONDS - started)) s after it began"

# The next round: the joiner comes back to the host's new server, and both
# wait to spawn in the next arena.
for name in host joiner; do
  use "$name"
  await_waiting next 120 "the next round"
done
alive "in the next round"
echo "two games, one DeathMatch: chat, kills and the next round on both screens ($pair_path)"
