#!/usr/bin/env bash
# The game's window destroyed by another client ends the game the way a lost
# display does, whenever it happens: while the game loads, on the main menu,
# while an arena loads and in a race. Each time the game says in one line
# that the display was lost and exits with status 1, with no crash, no abort
# and no OpenGL error: a frame drawn after the window went would have the
# software GL driver size its framebuffer from a size query that failed, and
# draw into whatever that gave. Where the window goes within a frame is down
# to timing, so each moment is tried $BRIND_DESTROY_ROUNDS times (2 by
# default; more by hand). Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/start_game.sh"
shot_prefix=window_destroyed
source "$here/play_menus.sh"

rounds=${BRIND_DESTROY_ROUNDS:-2}
tries=0
failed=0

# The game must end (within a minute, which a busy machine needs for a
# game's way out) with status 1, its output holding exactly one line that
# the display was lost, and no sign of a crash, an abort or an OpenGL error.
# A wrong end is told and counted, and the tries go on: the script fails at
# its end.
expect_display_lost() {
  await_game_end "its window was destroyed $1"
  tries=$((tries + 1))
  echo "window destroyed $1: exit code $exit_status"
  if [ "$exit_status" -ne 1 ] || grep -q 'terminate called\|Sanitizer\|DEADLYSIGNAL\|OpenGL reported' "$gameout" ||
    [ "$(grep -c "the display was lost" "$gameout")" -ne 1 ]; then
    echo "expected exit code 1 and one line \"the display was lost\"; it said:"
    cat "$gameout"
    failed=$((failed + 1))
  fi
}

destroy() { xdotool windowclose "$wid" 2>/dev/null || true; }
# From the main menu as it comes up to Race on the course selection.
to_race() {
  wait_for_menus
  click 0.3464 0.694
  expect_button character 0.36 0.77 0.2 0.05
  click 0.5 0.794
  expect_button course 0.21 0.81 0.2 0.06
  click 0.3464 0.84
}

for round in $(seq "$rounds"); do
  # While it loads: the window is there from the start of the graphics'
  # set-up, the loading screen follows and the menus come last. Each round
  # comes at another time.
  [ "$round" = 1 ] || launch_game "load$round"
  sleep "$(awk -v r="$round" 'BEGIN { print (r - 1) % 4 * 0.4 }')"
  destroy
  expect_display_lost "while the game loaded (after $(((round - 1) % 4 * 400)) ms)"

  launch_game "menus$round"
  wait_for_menus
  destroy
  expect_display_lost "on the main menu"

  # Main menu -> Instant Action -> the character's Select -> Race: the arena
  # loads, then its intro flight plays over it.
  launch_game "arena$round"
  to_race
  destroy
  expect_display_lost "while an arena loaded"

  launch_game "race$round"
  to_race
  skip_intro
  destroy
  expect_display_lost "in a race"
done
echo "$tries windows destroyed, $failed games did not end as one whose display was lost"
[ "$failed" = 0 ]
