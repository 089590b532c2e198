#!/usr/bin/env bash
# A DeathMatch host takes its game off the master server's list however it
# leaves: Escape twice, the pause menu's Quit, or the window closed. The
# master server is a recorder of our own on loopback; every request the
# game sends lands in its log, one form body a line.
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/local_master.sh"
source "$here/start_game.sh"
shot_prefix=host_leave
key_hold=0.2
key_settle=0.4
source "$here/play_menus.sh"
source "$here/screen_checks.sh"
cc -o "$work/send_close" "$here/send_close.c" -lX11

log="$work/master.log"
python3 "$here/master_recorder.py" "$master_port" "$log" &
recorder=$!
trap 'kill "$pid" "$recorder" 2>/dev/null || true; rm -rf "$work"' EXIT

# How many requests of an action the master server has had.
count() { grep -c "^action=$1\(&\|$\)" "$log" 2>/dev/null || true; }
# Waits until the master server has had $2 of action $1.
expect_requests() {
  local start=$SECONDS
  while [ "$(count "$1")" -lt "$2" ]; do
    [ $((SECONDS - start)) -lt "$e2e_wait" ] || { echo "the master server did not get action=$1 number $2; it got:"; cat "$log"; exit 1; }
    sleep 0.2
  done
  echo "action=$1: $(count "$1")"
}
# The hosted game's arena, the player waiting to spawn in it.
in_arena() { python3 "$here/deathmatch_screens.py" waiting "$work/$1.png"; }
# The pause menu's panel over the arena.
paused() { check_panel "$1" 0.3 0.35 0.4 0.3; }

wait_for_menus

# Main menu -> DeathMatch -> the character's Select -> Host.
open_host_options() {
  click 0.3464 0.886
  click 0.5 0.794
  click 0.5 0.516
}
# Host: the game is added to the list, and the player waits in its arena.
start_hosting() {
  click 0.5448 0.922
  expect_requests add "$1"
  look_until "arena$1" "the hosted game's arena" in_arena "arena$1"
}

open_host_options
# A port of its own for the hosted game, typed into the port dialog once it
# takes typed text.
port=$(free_port)
click 0.6024 0.7607
look_until port_dialog "the port dialog" check_panel port_dialog 0.25 0.35 0.5 0.3
for _ in 1 2 3 4 5 6; do press BackSpace; done
xdotool type --delay 150 "$port"
sleep 0.3
click 0.385 0.587
start_hosting 1
grep -q "^action=add&.*servername=Brindlemoor+Server&port=$port&" "$log" || { cat "$log"; exit 1; }
[ "$(count del)" -eq 0 ] || { echo "withdrawn before it left"; exit 1; }

# Escape twice: the pause menu, then the main menu.
press Escape
look_until paused1 "the pause menu" paused paused1
press Escape
expect_requests del 1
expect_main_menu escaped

# The pause menu's Quit.
open_host_options
start_hosting 2
press Escape
look_until paused2 "the pause menu" paused paused2
click 0.5 0.584
expect_requests del 2
expect_main_menu quit

# The window closed in the middle of the game: the game ends, and its
# server is off the list before it does (no request can come after it).
open_host_options
start_hosting 3
"$work/send_close" "$wid"
expect_clean_exit "the close request"
expect_requests del 3
echo "the master server's log:"
cat "$log"
