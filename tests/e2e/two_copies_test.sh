#!/usr/bin/env bash
# Two copies of the game on one computer, side by side on one screen, each
# start an Instant Action race through their menus: every local game takes a
# loopback port pair of its own, so both reach their races.
# Arguments: the game binary and the run folder.
set -euo pipefail
e2e_screen=1640x620x24
source "$(dirname "$0")/start_game.sh"
shot_prefix=two_copies
source "$(dirname "$0")/play_menus.sh"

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

# Main menu: Instant Action; character: Select; course: Race. The first
# copy's server is up before the second asks for one.
for name in first second; do
  copy "$name"
  click 0.3464 0.694
  click 0.5 0.794
  click 0.3464 0.84
  alive "when the $name copy's race started"
done
sleep 5
for name in first second; do
  copy "$name"
  press space
done
for name in first second; do
  copy "$name"
  wait_for_race "${name}_race"
done
