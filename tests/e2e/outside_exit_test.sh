#!/usr/bin/env bash
# The game ended from outside leaves cleanly, never with an abort: its window
# destroyed by another client, or its X server killed while it hosts a
# DeathMatch, it says in one line that the display was lost and exits with
# status 1 (the host still takes its game off the master server's list);
# SIGTERM, SIGINT and SIGHUP end it with status 0 and a line naming the
# signal. Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/local_master.sh"
source "$here/start_game.sh"
shot_prefix=outside_exit
source "$here/play_menus.sh"
source "$here/screen_checks.sh"

# The game must end (within a minute, which a busy machine needs for a
# game's way out) with status $1, its output holding exactly one line that
# matches $2, and no sign of an abort.
expect_exit() {
  local want=$1 line=$2 what=$3 status=0 start=$SECONDS
  while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - start)) -lt 60 ]; do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "the game did not end in 60 s after $what:"
    cat "$gameout"
    exit 1
  fi
  wait "$pid" || status=$?
  pid=""
  echo "$what: exit code $status"
  if [ "$status" -ne "$want" ] || grep -q 'terminate called\|Sanitizer' "$gameout" ||
    [ "$(grep -c "$line" "$gameout")" -ne 1 ]; then
    echo "expected exit code $want and one line \"$line\"; it said:"
    cat "$gameout"
    exit 1
  fi
}

# The window goes once the game runs in it, not while it is still being set up.
wait_for_menus
xdotool windowclose "$wid"
expect_exit 1 "the display was lost" "its window destroyed from outside"

for signal in TERM INT HUP; do
  launch_game "sig$signal"
  wait_for_menus
  kill -s "$signal" "$pid"
  expect_exit 0 "stopped by SIG$signal" "SIG$signal"
done

# A display of the game's own, to take away under it.
Xvfb -displayfd 5 -nolisten tcp -noreset -screen 0 1024x768x24 5> "$work/display" 2> /dev/null &
xvfb=$!
pids+=("$xvfb")
start=$SECONDS
while [ ! -s "$work/display" ] && [ $((SECONDS - start)) -lt 60 ]; do sleep 0.1; done
[ -s "$work/display" ] || { echo "no X server of the game's own came up"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

log="$work/master.log"
python3 "$here/master_recorder.py" "$master_port" "$log" &
pids+=($!)
requests() { grep -c "^action=$1\(&\|$\)" "$log" 2> /dev/null || true; }
await_request() {
  local start=$SECONDS
  while [ "$(requests "$1")" -lt 1 ]; do
    [ $((SECONDS - start)) -lt "$e2e_wait" ] || { echo "the master server never got action=$1; it got:"; cat "$log"; exit 1; }
    sleep 0.2
  done
}

launch_game hosting
wait_for_menus
# Main menu -> DeathMatch -> the character's Select -> Host, on a free port.
click 0.3464 0.886
click 0.5 0.794
click 0.5 0.516
click 0.6024 0.7607
# The port dialog takes typed text once it is up.
look_until port_dialog "the port dialog" check_panel port_dialog 0.25 0.35 0.5 0.3
for _ in 1 2 3 4 5 6; do press BackSpace; done
xdotool type --delay 150 "$(free_port)"
sleep 0.3
click 0.385 0.587
click 0.5448 0.922
await_request add
# The player waits to spawn in the hosted game's arena.
look_until hosting "the hosted game's arena" python3 "$here/deathmatch_screens.py" waiting "$work/hosting.png"
kill "$xvfb"
expect_exit 1 "the display was lost" "its X server killed"
# The game is gone: a request in the log now was sent before it ended.
await_request del
