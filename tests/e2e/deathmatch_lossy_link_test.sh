#!/usr/bin/env bash
# A DeathMatch over a poor link: the joiner, in a network namespace of its
# own, reaches the host through a relay that holds everything back 100 ms
# each way and loses one datagram in twenty. Both players spawn and crash
# until the round is over; then both scoreboards list the same players with
# the same kills and deaths, the joiner's ping (which only datagrams carry)
# among them, and both games go on into the next round, the joiner back
# through the same relay.
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/deathmatch_pair.sh"
pair_shots=deathmatch_lossy
source "$here/play_menus.sh"

pair_can_isolate || { echo "a separate link needs a network namespace (root and ip netns)"; exit 1; }
start_host host
start_joiner joiner

port=$(pair_free_port)
relay_port=$(pair_free_port)
relay_out="$work/relay.txt"
python3 "$here/lossy_relay.py" "$(pair_host_address 0)" "$relay_port" "$port" 127.0.0.2 100 0.05 > "$relay_out" 2>&1 &
relay=$!
beside joiner walk_to_join "$(pair_host_address 0)" "$relay_port"
use host
wait_for_menus
# A 45 s match with the host's computer drivers.
host_deathmatch "$port" 1
beside_done joiner
use joiner
join_connect
for name in host joiner; do
  use "$name"
  await_waiting arena 60 "the arena"
done

# Both spawn (boost), drive into a wall and spawn again until the round is
# over; then the two boards must tell the same story.
relay_up() { kill -0 "$relay" 2> /dev/null || { cat "$relay_out"; echo "the relay ended"; exit 1; }; }
play_round relay_up

for name in host joiner; do
  use "$name"
  await_waiting next 120 "the next round"
done
alive "in the next round"
kill "$relay"
wait "$relay" || true
cat "$relay_out"
lost=$(sed -n 's/.*lost \([0-9]*\).*/\1/p' "$relay_out")
[ "${lost:-0}" -gt 0 ] || { echo "the relay lost nothing: the link was not a poor one"; exit 1; }
echo "a DeathMatch over a slow link that loses datagrams: the same boards and the next round on both screens"
