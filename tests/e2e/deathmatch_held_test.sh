#!/usr/bin/env bash
# A game whose own thread is held for many seconds is not a dead peer. Each
# game's X server is stopped in turn, as a desktop that holds a window or a
# machine too busy to draw would: the game thread then waits on its display
# while the game's network threads go on. First the host's display, for
# longer than a joiner waits on a silent server, then the joiner's, for longer
# than the host waits on a silent client. Afterwards both are still in the
# match, each on the other's board, and neither game wrote that it lost a
# connection.
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/deathmatch_pair.sh"
pair_shots=deathmatch_held
source "$here/play_menus.sh"

# Longer than the client's (8 s) and the server's (12 s) silence limits,
# with room to spare.
held_seconds=18

# Rounds of five minutes: no round change comes during the holds.
pair_alone_match 0 5
# Both have been in the race, so Tab shows each its board.
for name in host joiner; do
  use "$name"
  press Up
done
await_board host board_before 2 "the host's board does not list both players"

# Freezes game $1's display for $held_seconds: the length of the hold is
# what is tested here, not a wait for something to happen.
hold_display() {
  echo "holding the display of the $1 for $held_seconds s"
  kill -STOP "${game_xvfb[$1]}"
  sleep "$held_seconds"
  kill -CONT "${game_xvfb[$1]}"
}

# Nothing a game wrote says it lost a connection, and the joiner is not on
# the connection error screen.
still_connected() {
  alive "after $1"
  local name lost=""
  for name in host joiner; do
    lost+=$(grep -E '^net: .*: lost: ' "${game_out[$name]}" | sed "s/^/$name: /" || true)
  done
  [ -z "$lost" ] || { echo "a connection was lost $1:"; echo "$lost"; exit 1; }
  use joiner
  snap "after_$2"
  if screens lost "$work/after_$2.png" > /dev/null; then
    echo "the joiner shows the connection error screen $1"
    exit 1
  fi
}

hold_display host
still_connected "while the host's display was held" host_held
await_board joiner board_joiner 2 "the joiner's board does not list both players after the host's hold"

hold_display joiner
still_connected "while the joiner's display was held" joiner_held
await_board host board_after 2 "the host's board does not list both players after the joiner's hold"
echo "both games held their display for $held_seconds s in turn; nobody lost a connection"
