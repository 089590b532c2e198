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
  press_button "${name}_main" 0.2056 0.6684 0.2816 0.0512
  press_button "${name}_character" 0.36 0.77 0.2 0.05
  press_button "${name}_course" 0.21 0.81 0.2 0.06
done
# Each copy's intro flight (the arena's sky without the HUD) is skipped with
# one Space; then its race must show.
raced_first=0 raced_second=0 skipped_first=0 skipped_second=0
for _ in $(seq 1 60); do
  for name in first second; do
    copy "$name"
    raced=raced_$name skipped=skipped_$name
    [ "${!raced}" = 1 ] && continue
    alive "before its race showed"
    snap "${name}_race"
    if shows_race "${name}_race"; then
      printf -v "$raced" 1
    elif [ "${!skipped}" = 0 ]; then
      read -r r g b <<< "$(rgb "${name}_race" 0.01 0.01 0.05 0.07)"
      if [ "$g" -gt "$r" ]; then
        press space
        printf -v "$skipped" 1
      fi
    fi
  done
  [ "$raced_first$raced_second" = 11 ] && break
  sleep 0.5
done
[ "$raced_first$raced_second" = 11 ] || { echo "not both copies reached their races"; exit 1; }
echo "both copies race"
