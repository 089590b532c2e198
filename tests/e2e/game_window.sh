# Sourced by tests/e2e/start_game.sh and bench/measure_game.sh: the game's
# window, found by the process that opened it (other windows on the display
# may carry the same title).
#
# await_game_window PID   sets $wid once the game PID has opened its window
#                         (up to a minute, as a busy machine may need); the
#                         caller's `alive WHEN` ends the script if the game
#                         ends before that.
await_game_window() {
  local start=$SECONDS
  wid=""
  while [ $((SECONDS - start)) -lt 60 ]; do
    wid=$(xdotool search --all --pid "$1" --name '^Brindlemoor$' 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && return 0
    alive "before its window opened"
    sleep 0.1
  done
  echo "no window appeared in 60 s"
  exit 1
}
