#!/usr/bin/env bash
# Two copies of the game on one computer, side by side on one screen, each
# start an Instant Action race through their menus: every local game takes a
# loopback port pair of its own, so both reach their races. The first copy's
# race is paused once it shows, so its game (and its ports) stay up while
# the second starts its own.
# Arguments: the game binary and the run folder.
set -euo pipefail
e2e_screen=1640x620x24
source "$(dirname "$0")/start_game.sh"
shot_prefix=two_copies
source "$(dirname "$0")/play_menus.sh"
source "$(dirname "$0")/screen_checks.sh"

first_pid=$pid first_wid=$wid first_out=$gameout
wait_for_menus
launch_game second
second_pid=$pid second_wid=$wid second_out=$gameout
xdotool windowmove "$wid" 830 0
wait_for_menus

copy() {
  case "$1" in
    first) pid=$first_pid wid=$first_wid gameout=$first_out ;;
    second) pid=$second_pid wid=$second_wid gameout=$second_out ;;
  esac
}

# Main menu: Instant Action; character: Select; course: Race; the intro
# skipped, and the race must show as soon as it begins (before the computer
# drivers can end it); Escape then pauses it. Should they have ended it all
# the same, Escape leaves the try-again screen for the main menu, and the
# race is started again.
for name in first second; do
  copy "$name"
  paused=0
  for attempt in 1 2 3; do
    press_button "${name}_main" 0.2056 0.6684 0.2816 0.0512
    press_button "${name}_character" 0.36 0.77 0.2 0.05
    press_button "${name}_course" 0.21 0.81 0.2 0.06
    skip_intro
    wait_for_race_start "${name}_race"
    if pause_race "${name}_paused"; then paused=1; break; fi
  done
  [ "$paused" = 1 ] || { echo "Escape never paused the $name copy's race"; exit 1; }
  shows_race "${name}_race" || { echo "the $name copy's race does not show"; exit 1; }
done
# The first copy is still in its race, under its pause menu.
copy first
look_until first_still_paused "the first copy's pause menu" paused first_still_paused
echo "both copies race"
