#!/usr/bin/env bash
# A DeathMatch host takes its game off the master server's list however it
# leaves: Escape twice, the pause menu's Quit, or the window closed. The
# master server is a recorder of our own on loopback; every request the
# game sends lands in its log, one form body a line.
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
master_port=$(free_port)
export BRIND_MASTER_SERVER="127.0.0.1:$master_port"
source "$here/start_game.sh"
shot_prefix=host_leave
key_hold=0.2
key_settle=0.4
source "$here/play_menus.sh"
cc -o "$work/send_close" "$here/send_close.c" -lX11

log="$work/master.log"
python3 "$here/master_recorder.py" "$master_port" "$log" &
recorder=$!
trap 'kill "$pid" "$recorder" 2>/dev/null || true; rm -rf "$work"' EXIT

# How many requests of an action the master server has had.
count() { grep -c "^action=$1\(&\|$\)" "$log" 2>/dev/null || true; }
# Waits (up to $3 seconds) until the master server has had $2 of action $1.
expect_requests() {
  for _ in $(seq 1 $(($3 * 5))); do
    [ "$(count "$1")" -ge "$2" ] && { echo "action=$1: $(count "$1")"; return 0; }
    sleep 0.2
  done
  echo "the master server did not get action=$1 number $2; it got:"
  cat "$log"
  exit 1
}

wait_for_menus

# Main menu -> DeathMatch -> the character's Select -> Host.
open_host_options() {
  click 0.3464 0.886
  click 0.5 0.794
  click 0.5 0.516
  alive "on the way to the host options"
}
start_hosting() {
  click 0.5448 0.922
  alive "when the game was hosted"
  expect_requests add "$1" 30
}

open_host_options
# A port of its own for the hosted game, typed into the port dialog.
port=$(free_port)
click 0.6024 0.7607
for _ in 1 2 3 4 5 6; do press BackSpace; done
xdotool type --delay 150 "$port"
sleep 0.3
click 0.385 0.587
start_hosting 1
grep -q "^action=add&.*servername=Brindlemoor+Server&port=$port&" "$log" || { cat "$log"; exit 1; }
[ "$(count del)" -eq 0 ] || { echo "withdrawn before it left"; exit 1; }

# Escape twice: the pause menu, then the main menu.
sleep 2
press Escape
press Escape
alive "after Escape twice"
expect_requests del 1 10
snap escaped
expect_main_menu escaped

# The pause menu's Quit.
open_host_options
start_hosting 2
sleep 2
press Escape
snap paused
click 0.5 0.584
alive "after the pause menu's Quit"
expect_requests del 2 10
snap quit
expect_main_menu quit

# The window closed in the middle of the game: the game ends, and its
# server is off the list before it does.
open_host_options
start_hosting 3
sleep 2
"$work/send_close" "$wid"
expect_clean_exit "the close request"
expect_requests del 3 1
echo "the master server's log:"
cat "$log"
