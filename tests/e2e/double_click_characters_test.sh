#!/usr/bin/env bash
# A double click on a button that spends or deletes something a player saved
# acts once in the real game: a double-clicked Buy in the garage pays for the
# part once, and a double-clicked Delete on the custom characters deletes the
# selected character and leaves the one that then stands first in the list,
# with its saved file.
# Arguments: the game binary and the run folder.
set -euo pipefail

# Two characters the player made earlier, with some cash: their files are
# there when the game starts and go when the script ends. Their names sort
# before any other a test makes, so they are the list's first two rows.
cash=3000
name="0 B Twin"
source "$(dirname "$0")/saved_character.sh"
second_file=$file
name="0 A Twin"
source "$(dirname "$0")/saved_character.sh"
first_file=$file
before_game='write_character; file=$second_file name="0 B Twin" write_character'
on_exit='rm -f "$rundir/$first_file" "$rundir/$second_file"'

source "$(dirname "$0")/start_game.sh"
shot_prefix=double_characters
source "$(dirname "$0")/play_menus.sh"
source "$(dirname "$0")/screen_checks.sh"
first="$rundir/$first_file"
second="$rundir/$second_file"

# A field of a saved file: the size word, then the record.
expect_field() {
  local got
  got=$(od -An -td4 -j $((4 + $2)) -N 4 "$first" | tr -d ' ')
  echo "saved $1: $got"
  [ "$got" = "$3" ] || { echo "the saved $1 is $got, not $3"; exit 1; }
}

wait_for_menus
# Instant Action, Custom, and the first row: the first character.
click 0.3464 0.694
click 0.7368 0.886
await_screen custom "the custom characters" "panel 0.18 0.4 0.64 0.54"
click 0.45 0.5
# Select: the course selection, and its Garage.
click 0.3464 0.778
click 0.5 0.84
await_screen garage "the garage" "panel 0.5 0.12 0.46 0.58; panel 0.5 0.72 0.46 0.13; lit 0.70 0.04 0.24 0.06"

# The second chassis, and Buy double-clicked: the cash shown less, once.
click 0.565 0.415
previous=garage
await_screen chosen "the second chassis's statistics" "gone 0.04 0.52 0.38 0.06"
double_click 2 0.61 0.905
previous=chosen
await_screen bought "the cash less the price" "gone 0.70 0.04 0.24 0.06"
# Exit, clicked after the double click: the game has taken both its clicks
# when the course selection comes.
click 0.85 0.905
await_screen course "the course selection after Exit" "panel 0.18 0.74 0.64 0.2; nopanel 0.5 0.12 0.46 0.58"
expect_field "owned chassis" 464 3
expect_field cash 444 2300

# Back to the custom characters; the first row, and Delete double-clicked:
# the first character's file goes, and the second's stays. Back, clicked
# after it, shows the character selection once the game has taken both.
click 0.7048 0.84
click 0.7368 0.886
await_screen custom_again "the custom characters" "panel 0.18 0.4 0.64 0.54"
click 0.45 0.5
double_click 2 0.3464 0.8806
await_gone "$first" "the selected character's file"
click 0.6536 0.8806
expect_button character 0.36 0.77 0.2 0.05
[ -e "$second" ] || { echo "a double click on Delete deleted the next character too"; exit 1; }
echo "a double-clicked Buy paid once, a double-clicked Delete deleted one character"
