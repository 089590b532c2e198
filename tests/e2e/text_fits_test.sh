#!/usr/bin/env bash
# Text and bars stay inside the panels that hold them, in the real game:
# - the vehicle panel of every built-in character and of a custom one: the
#   level bars end inside the panel's right rim and no part name runs into
#   its bar;
# - every garage tab, at the top and at the bottom of its list: the part
#   names end inside their boxes, and so do the statistics' names and the
#   cash;
# - the circuit standings with a 17-letter custom name: the name ends inside
#   its bar;
# - the round pause of a built-in character shows no trace of the Garage
#   button it cannot use.
# Every check is made; the script fails at the end when any failed.
# Arguments: the game binary and the run folder.
set -euo pipefail

# A custom character with the longest name a player can type and the cash of
# a long career. Its file is there when the game starts, and goes at the end.
name="Seventeen Letters"
cash=88888
source "$(dirname "$0")/saved_character.sh"
before_game=write_character
on_exit='rm -f "$rundir/$file"'

source "$(dirname "$0")/start_game.sh"
shot_prefix=text_fits
click_hold=0.3
click_settle=0.6
source "$(dirname "$0")/play_menus.sh"

failed=0
# "fits SHOT WHAT X Y W H CONDITION": no pixel of the rectangle meets the
# ImageMagick fx condition (what text or a bar would draw there).
fits() {
  local s
  s=$(share "$1" "$3" "$4" "$5" "$6" "$7")
  if awk -v s="$s" 'BEGIN { exit !(s > 0.003) }'; then
    echo "$1: $2 crosses its border (share $s)"
    failed=1
  else
    echo "$1: $2 fits (share $s)"
  fi
}
white='(r>0.7 && g>0.7 && b>0.7)'
bright='(max(r,max(g,b))>0.6)'

# The vehicle panel (0.02,0.03 sized 0.31 x 0.33): outside its right rim the
# backdrop only (no orange of a level bar), and the last stretch of each
# name's room before its bar (from 0.2122) clear of white letters.
check_vehicle_panel() {
  fits "$1" "a level bar" 0.337 0.16 0.015 0.18 '(r>0.8 && g>0.45 && b<0.5)'
  fits "$1" "a part name" 0.2062 0.105 0.005 0.24 "$white"
}

wait_for_menus

# Circuit with a built-in character: the round pause's Garage button is
# gone, label and all. Over the dark blue panel even a faint white label
# lifts its letters' red towards their blue; the panel alone never does
# on more than a few pixels.
click 0.3464 0.79
click 0.5 0.794
alive "on the round pause"
sleep 1
snap pause_builtin
label=$(share pause_builtin 0.425 0.86 0.125 0.043 '(r-b > -0.086)')
echo "pause_builtin: the unusable Garage label's letters: $label"
awk -v s="$label" 'BEGIN { exit !(s > 0.06) }' && { echo "pause_builtin: the unusable Garage label shows"; failed=1; }
# Quit: the main menu; Instant Action: the character selection.
click 0.6998 0.885
click 0.3464 0.694
alive "on the character selection"

# Every built-in character in turn (Next), then the custom one.
for k in 1 2 3 4 5 6 7 8; do
  sleep 1.2
  snap "driver$k"
  check_vehicle_panel "driver$k"
  click 0.7368 0.794
done
click 0.7368 0.886
sleep 1
snap custom
check_vehicle_panel custom

# Select, and the course selection's Garage.
click 0.3464 0.778
click 0.5 0.84
alive "in the garage"
sleep 1
# Another click where the pointer already is.
again() {
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.3
}
# Each tab, its list of up to 11 parts three at a time (Down, at 0.73,0.665,
# stops at the last three). The name boxes end at 0.945, the statistics'
# names at 0.205, the cash at 0.92.
for tab in 0.0975 0.2225 0.3475 0.4725 0.5975; do
  click "$tab" 0.07
  for page in 1 2 3 4; do
    sleep 0.6
    shot="tab${tab#0.}_$page"
    snap "$shot"
    for row in 0.21 0.36 0.51; do fits "$shot" "a part name at $row" 0.915 "$row" 0.02 0.05 "$bright"; done
    fits "$shot" "a statistic's name" 0.195 0.61 0.008 0.22 "$bright"
    to 0.73 0.665
    again; again; again
  done
done
fits "$shot" "the cash" 0.895 0.045 0.02 0.05 "$bright"

# Exit, Back and Back: the main menu; Circuit with the custom character.
click 0.85 0.905
click 0.7048 0.84
click 0.5 0.886
click 0.3464 0.79
click 0.7368 0.886
click 0.3464 0.778
alive "on the custom character's round pause"
sleep 1
snap standings
# The custom character's row (all scores 0: the first slot leads) ends at
# 0.806; its name is orange.
fits standings "the 17-letter name" 0.785 0.145 0.016 0.05 "$bright"

[ "$failed" = 0 ] || { echo "some text or bar runs past its panel"; exit 1; }
echo "every text and bar fits its panel"
