# Sourced by the end-to-end scripts (arguments: the game binary and the run
# folder): puts the script on an X display of its own, starts the real game
# in its run folder and finds its window.
#
# After it: $pid is the game, $wid its window, $work a scratch folder (the
# game's output is in $work/out.txt), `alive WHEN` ends the script when the
# game has gone, and the game is killed and $work removed on exit. A script
# that plays two copies starts the second with `launch_game NAME` (output in
# $work/NAME.txt; $pid and $wid then name the second copy) and may ask for a
# wider screen by setting $e2e_screen before sourcing. A script that leaves
# files of its own in the run folder sets $before_game (run in the run folder
# just before the game starts, on the script's own display) and $on_exit (run
# at exit, however the script ends) before sourcing.

# A display of its own: the display tests run side by side on the shared one,
# and their windows would stand over the game's in a screenshot or take its
# keys and clicks.
if [ -z "${BRIND_E2E_OWN_DISPLAY:-}" ]; then
  # Scripts start side by side, and two xvfb-run looking for a free display
  # from the same number can both take it; each starts its search elsewhere.
  # An X server whose last client leaves resets, and on a busy machine a
  # client that connects just then is refused (the next copy of the game, a
  # screenshot): -noreset keeps it serving.
  exec env BRIND_E2E_OWN_DISPLAY=1 xvfb-run -a -n $((200 + $$ % 700)) -s "-screen 0 ${e2e_screen:-1024x768x24} -noreset" bash "$0" "$@"
fi

binary=$(readlink -f "$1")
rundir=$(readlink -f "$2")
work=$(mktemp -d)
pid=""
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; eval "${on_exit:-}"; rm -rf "$work"' EXIT

# Before the cd: the path this file was sourced by may be relative.
source "$(dirname "${BASH_SOURCE[0]}")/game_window.sh"
cd "$rundir"
eval "${before_game:-}"

alive() { kill -0 "$pid" 2>/dev/null || { echo "the game ended $1:"; cat "$gameout"; exit 1; }; }

# Starts a copy of the game and waits for its window.
launch_game() {
  gameout="$work/${1:-out}.txt"
  # Memory errors only: LeakSanitizer's exit-time scan of the whole game (GL
  # driver threads and all) sometimes crashes its own tracer; leaks are looked
  # for by the unit and display tests.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    BRIND_NO_MSGBOX=1 ALSOFT_DRIVERS=null "$binary" > "$gameout" 2>&1 &
  pid=$!
  pids+=("$pid")
  await_game_window "$pid"
}
launch_game

# The game must end by itself after `$1` (what was done to it): within a
# minute, which a busy machine needs for a game's way out, or the script
# ends. Its exit code is left in $exit_status.
await_game_end() {
  local start=$SECONDS
  exit_status=0
  while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - start)) -lt 60 ]; do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "the game did not end in 60 s after $1"
    cat "$gameout"
    exit 1
  fi
  wait "$pid" || exit_status=$?
  pid=""
}
# The same, and the exit code must be 0.
expect_clean_exit() {
  await_game_end "$1"
  echo "exit code $exit_status"
  [ "$exit_status" -eq 0 ] || { cat "$gameout"; exit 1; }
}
