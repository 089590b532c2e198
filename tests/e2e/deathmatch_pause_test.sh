#!/usr/bin/env bash
# The pause menu over a DeathMatch, between two real game processes (the
# host, and a joiner in a network namespace of its own). The joiner pauses
# in the first round and stays paused while the round runs out and the next
# one begins; the host pauses during "Loading next level..." and stays
# paused into the next round. Then both resume: the menu must be gone and
# the next round's arena drawn, waiting for the player to spawn, and the
# joiner spawns and races. Last, a pause and "Quit to menus" bring the main
# menu back. Every connection the round change and the Quits end reads in
# the games' output as closed, by this side or the other, never as lost.
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pair_shots=deathmatch_pause
source "$here/deathmatch_pair.sh"
source "$here/play_menus.sh"
source "$here/screen_checks.sh"
source "$here/pause_menu.sh"

# The connection lines game $1 wrote that match $2 (after "net: ").
net_lines() { grep -E "^net: $2" "${game_out[$1]}" || true; }
# No connection of either game read as lost, $1.
none_lost() {
  local name found lost=""
  for name in host joiner; do
    found=$(net_lines "$name" '.*: lost: ' | sed "s/^/$name: /")
    if [ -n "$found" ]; then lost+="$found"$'\n'; fi
  done
  [ -z "$lost" ] || { echo "a connection read as lost $1:"; echo -n "$lost"; exit 1; }
}

start_host host
start_joiner joiner
echo "the joiner plays over: $pair_path"
port=$(pair_free_port)
beside joiner walk_to_join "$(pair_host_address 0)" "$port"
use host
wait_for_menus
# A 30 s match, which leaves a busy machine's joiner time to come in.
host_deathmatch "$port" 2
started=$SECONDS
beside_done joiner
use joiner
join_connect
echo "joined $((SECONDS - started)) s into the round"
await_waiting arena 60 "the arena"

press Escape
alive "on the joiner's Escape"
expect_paused joiner_paused

# The first round's two connections to the host's port, taken now: by the
# time the host has seen its board and paused, a busy machine may already
# have let the joiner go on to the next round's server.
first=$(conns)
echo "first round's connections: $(echo $first)"
[ "$(echo "$first" | grep -c .)" -eq 2 ] || { echo "the two games are not both connected in the first round"; exit 1; }

# The host's round runs out; it pauses once the board says so.
use host
over=0
for _ in $(seq 1 240); do
  snap host_round
  if [ "$(screens waiting "$work/host_round.png" | sed -n 's/.*header pixels \([0-9]*\).*/\1/p')" -gt 20 ]; then
    over=1
    break
  fi
  alive "while the first round ran"
  sleep 0.25
done
[ "$over" -eq 1 ] || { echo "the first round never ended on the host"; exit 1; }
echo "the round ended $((SECONDS - started)) s after it began"
press Escape
alive "on the host's Escape"
expect_paused host_paused

# Both stay paused while the next round comes. The host's server starts
# anew and both games connect to it again: two connections to its port
# from other client ports than in the first round.
await_next_round_server "$first" 240 || { echo "the games never came to the next round's server"; exit 1; }
echo "both in the next round $((SECONDS - started)) s after the first began: $(echo $now)"
# Both games have closed the first round's connections by now, each writing
# its lines: the host one for each slot and one for its own client.
none_lost "at the round change"
[ "$(net_lines host 'server slot [0-7]: closed: ' | grep -c .)" -ge 2 ] &&
  [ -n "$(net_lines host 'client: closed: ')" ] && [ -n "$(net_lines joiner 'client: closed: ')" ] || {
  echo "the first round's connections did not all read as closed:"
  for name in host joiner; do net_lines "$name" '' | sed "s/^/$name: /"; done
  exit 1
}
for name in joiner host; do
  use "$name"
  expect_paused "${name}_next_round_paused"
done

# Resume: the menu goes and the next round's arena waits for the player.
for name in joiner host; do
  use "$name"
  menu_click Pause ButtonEnter
  alive "after $name's Resume"
  await_waiting "${name}_resumed" 60 "the next round"
  check_nopanel "${name}_resumed" "${pause_panel[@]}"
done

# The joiner spawns and races: "Press BOOST to spawn" goes, and no board
# stands over the arena.
use joiner
raced=0
for _ in $(seq 1 20); do
  press Up
  snap joiner_racing
  seen=$(screens waiting "$work/joiner_racing.png" || true)
  echo "$seen"
  status=$(echo "$seen" | sed -n 's/^status line pixels \([0-9]*\),.*/\1/p')
  header=$(echo "$seen" | sed -n 's/.*header pixels \([0-9]*\).*/\1/p')
  if [ "${status:-999}" -lt 40 ] && [ "${header:-999}" -le 20 ]; then
    raced=1
    break
  fi
  alive "while the joiner spawned"
done
[ "$raced" -eq 1 ] || { echo "the joiner never raced after resuming"; exit 1; }
check_nopanel joiner_racing "${pause_panel[@]}"

# Quit to menus from the pause menu; Escape over it does the same.
press Escape
expect_paused joiner_quit_pause
closed_before=$(net_lines host 'server slot [0-7]: closed: the other side closed it' | grep -c . || true)
menu_click Pause ButtonReturn
alive "after the joiner's Quit to menus"
snap joiner_menus
expect_main_menu joiner_menus
# The host's server reads the joiner's going as the other side closing.
for _ in $(seq 1 240); do
  [ "$(net_lines host 'server slot [0-7]: closed: the other side closed it' | grep -c . || true)" -gt "$closed_before" ] &&
    break
  alive "after the joiner's Quit to menus"
  sleep 0.25
done
none_lost "at the joiner's Quit"
[ "$(net_lines host 'server slot [0-7]: closed: the other side closed it' | grep -c . || true)" -gt "$closed_before" ] || {
  echo "the host wrote no line for the joiner's Quit:"
  net_lines host ''
  exit 1
}
use host
press Escape
expect_paused host_quit_pause
press Escape
alive "after the host's second Escape"
snap host_menus
expect_main_menu host_menus
none_lost "after the host's Quit"
for name in host joiner; do net_lines "$name" '' | sed "s/^/$name: /"; done
echo "paused through a round change on both games, resumed into the next round, and quit to the menus ($pair_path)"
