#!/usr/bin/env bash
# Many players press a button with a double click: in the real game it acts
# once, and its second click presses nothing, not even the button the first
# click's screen put under the pointer. A double click on Next shows the next
# driver, not the one after it; on the round pause of a circuit a double click
# on Quit brings the main menu and the game stays on it (Exit stands where
# Quit was); a triple click on Try again after a lost race starts the race.
# Arguments: the game binary and the run folder.
set -euo pipefail
source "$(dirname "$0")/start_game.sh"
shot_prefix=double_menus
source "$(dirname "$0")/play_menus.sh"
source "$(dirname "$0")/screen_checks.sh"

# The character selection's name banner and description: how many pixels
# of them differ between two shots.
driver_pixels() {
  local a=$1 b=$2 total=0 n box
  for box in "0.03 0.045 0.3 0.045" "0.69 0.09 0.28 0.16"; do
    convert "$work/$a.png" -crop "$(crop_of $box)" +repage "$work/box_a.png"
    convert "$work/$b.png" -crop "$(crop_of $box)" +repage "$work/box_b.png"
    n=$( (compare -metric AE -fuzz 10% "$work/box_a.png" "$work/box_b.png" null: 2>&1 || true) | sed 's/ .*//')
    total=$((total + n))
  done
  echo "$total"
}
# Whether shot $2 shows another driver than shot $1.
another_driver() {
  local n
  n=$(driver_pixels "$1" "$2")
  echo "$2: $n pixels of the driver unlike $1"
  [ "$n" -gt 200 ]
}
# Whether the driver on shot $1 has come up whole: a look after it shows
# the same (a busy machine may still be drawing the screen).
driver_shown() {
  local n
  snap "$1_again"
  n=$(driver_pixels "$1" "$1_again")
  echo "$1: $n pixels of the driver changed on a second look"
  [ "$n" -lt 50 ]
}

wait_for_menus

# Instant Action: the character selection, on its first driver.
click 0.3464 0.694
expect_button driver0 0.36 0.77 0.2 0.05
look_until driver0 "the first driver's name and description" driver_shown driver0
# Next, double-clicked: the next driver comes up. Prev then goes back by one,
# after the game has taken the whole double click: to the first driver.
double_click 2 0.71 0.793
look_until driver1 "the next driver after a double click on Next" another_driver driver0 driver1
click 0.265 0.793
look_until driver_back "the driver before after Prev" another_driver driver1 driver_back
n=$(driver_pixels driver0 driver_back)
echo "Prev after the double click: $n pixels of the driver unlike the first one"
[ "$n" -lt 50 ] ||
  { echo "a double click on Next stepped more than one driver ($shots/${shot_prefix}_driver_back.png)"; exit 1; }

# Back to the main menu; Circuit, and Select: the round pause.
click 0.5 0.886
expect_main_menu menus_again
click 0.3464 0.79
expect_button circuit_driver 0.36 0.77 0.2 0.05
click 0.5 0.794
expect_button round_pause 0.6088 0.8466 0.192 0.078
# Quit, double-clicked: the main menu, with Exit under the pointer (which
# then moves off it, so every face shows plain). The game is still there
# after it has taken the second click: Credits, clicked after it, shows the
# credits.
double_click 2 0.6998 0.885
xdotool mousemove_relative -- 0 -250
expect_main_menu quit
press_button credits_button 0.5128 0.7644 0.2816 0.0512
look_until credits "the credits after the double click on Quit" check_panel credits 0.15 0.06 0.7 0.88
click 0.5 0.843
expect_main_menu menus_last

# A lost Instant Action race: the try-again screen.
click 0.3464 0.694
expect_button race_driver 0.36 0.77 0.2 0.05
click 0.5 0.794
expect_button course 0.21 0.81 0.2 0.06
start_race
e2e_wait=300 look_until over "the try-again screen after the race" race_over over
# Try again, triple-clicked: the race starts again (its intro flight, or on
# a slow machine already the race), and goes on: under way, or lost again.
double_click 3 0.5 0.493
skip_intro
look_until again "the race after Try again, or its end" race_or_over again
echo "double clicks acted once"
