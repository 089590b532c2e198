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
#   button it cannot use;
# - every help text of every screen the walk passes (the main menu's five,
#   the character selection's five, the course selection's three, the round
#   pause's three, the custom characters' three): it comes up when the pointer
#   rests on its button, and no line runs to the right end of its room,
#   where it would be cut.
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

# "help_fits SHOT WHAT LEFT TOP RIGHT BOTTOM FIRST": the help text whose
# lines have their room from LEFT to RIGHT between TOP and BOTTOM (window
# fractions) is up, its first line (down to FIRST) lit by its letters, and
# the last stretch of the room before RIGHT is clear of them. The help
# panels are dark; their letters are white and pale blue, where the
# backdrop's grid lines have hardly any red.
letters='(r>0.4 && g>0.6 && b>0.6)'
help_fits() {
  local lit
  lit=$(share "$1" "$3" "$4" "$(awk -v a="$3" -v b="$5" 'BEGIN { print b - a }')" \
    "$(awk -v a="$4" -v b="$7" 'BEGIN { print b - a }')" "$letters")
  if awk -v s="$lit" 'BEGIN { exit !(s < 0.04) }'; then
    echo "$1: $2 did not come up (letters $lit)"
    failed=1
    return
  fi
  echo "$1: $2 is up (letters $lit)"
  fits "$1" "$2" "$(awk -v b="$5" 'BEGIN { print b - 0.012 }')" "$4" 0.012 \
    "$(awk -v a="$4" -v b="$6" 'BEGIN { print b - a }')" "$letters"
}
# "region_moved SHOT1 SHOT2 X Y W H MIN": more than MIN pixels of the
# rectangle differ between the two shots.
region_moved() {
  local crop moved
  crop=$(crop_of "$3" "$4" "$5" "$6")
  convert "$work/$1.png" -crop "$crop" +repage "$work/region_a.png"
  convert "$work/$2.png" -crop "$crop" +repage "$work/region_b.png"
  moved=$(compare -metric AE -fuzz 10% "$work/region_a.png" "$work/region_b.png" null: 2>&1 || true)
  echo "$2: $moved pixels unlike $1's"
  [ "$(echo "$moved" | awk '{ print int($1) }')" -gt "$7" ]
}
# "help_up SHOT LEFT TOP RIGHT BOTTOM FIRST": the first line of a help text
# is lit by its letters, and the room holds another picture than it did on
# the last help's shot (the help of the button before, until the game has
# taken the pointer's move).
last_help=""
help_up() {
  local lit
  lit=$(share "$1" "$2" "$3" "$(awk -v a="$2" -v b="$4" 'BEGIN { print b - a }')" \
    "$(awk -v a="$3" -v b="$6" 'BEGIN { print b - a }')" "$letters")
  echo "$1: letters $lit"
  awk -v s="$lit" 'BEGIN { exit !(s >= 0.04) }' || return 1
  [ -z "$last_help" ] || region_moved "$last_help" "$1" "$2" "$3" "$(awk -v a="$2" -v b="$4" 'BEGIN { print b - a }')" \
    "$(awk -v a="$3" -v b="$5" 'BEGIN { print b - a }')" 50
}
# "help_at NAME X Y WHERE": the pointer rests on the button at X,Y and the
# help it brings up fits its panel, one of:
#   top     the main menu's banner of two long lines;
#   side    the panel right of the character and course selections;
#   custom  the panel right of the custom characters' screens;
#   bottom  the strip under the button bar of the round pause and the
#           course selection.
help_at() {
  local room
  case $4 in
    top) room="0.2056 0.0488 0.7944 0.1412 0.095" ;;
    side) room="0.8316 0.49 0.9834 0.70 0.532" ;;
    custom) room="0.8316 0.468 0.9834 0.714 0.51" ;;
    bottom) room="0.212 0.959 0.788 0.991 0.991" ;;
  esac
  to "$2" "$3"
  # shellcheck disable=SC2086
  look_until "help_$1" "the help text of $1" help_up "help_$1" $room > /dev/null
  # shellcheck disable=SC2086
  help_fits "help_$1" "the help text" $room
  last_help="help_$1"
}
# "garage_label SHOT": the round pause's Garage label shows on the shot. Over
# the dark blue panel even a faint white label lifts its letters' red towards
# their blue; the panel alone never does on more than a few pixels.
garage_label() {
  local label
  label=$(share "$1" 0.425 0.86 0.125 0.043 '(r-b > -0.086)')
  echo "$1: the Garage label's letters: $label"
  awk -v s="$label" 'BEGIN { exit !(s > 0.06) }'
}
# "screen_after PREVIOUS NAME": shot NAME once the screen is another than
# shot PREVIOUS, after a click that leaves it.
screen_after() { look_until "$2" "the screen after $1" changed_from "$1" "$2" > /dev/null; }
# "panel_after PREVIOUS NAME": shot NAME once the vehicle panel shows another
# character than on shot PREVIOUS.
panel_changed() { region_moved "$1" "$2" 0.02 0.03 0.31 0.33 500; }
panel_after() { look_until "$2" "another character after $1" panel_changed "$1" "$2"; }

wait_for_menus
help_at instant 0.3464 0.694 top
help_at circuit 0.3464 0.79 top
help_at deathmatch 0.3464 0.886 top
help_at options 0.6536 0.694 top
help_at exit 0.6536 0.886 top

# Circuit with a built-in character: the round pause's Garage button is
# gone, label and all.
click 0.3464 0.79
click 0.5 0.794
alive "on the round pause"
screen_after help_exit pause_builtin
garage_label pause_builtin && { echo "pause_builtin: the unusable Garage label shows"; failed=1; }
help_at round_enter 0.2952 0.885 bottom
help_at round_garage 0.5 0.885 bottom
help_at round_quit 0.6998 0.885 bottom
# Quit: the main menu; Instant Action: the character selection.
click 0.6998 0.885
click 0.3464 0.694
alive "on the character selection"

help_at prev 0.2632 0.794 side
help_at select 0.5 0.794 side
help_at next 0.7368 0.794 side
help_at back 0.5 0.886 side
help_at custom_button 0.7368 0.886 side

# Every built-in character in turn (Next), then the custom one.
snap driver1
for k in 1 2 3 4 5 6 7 8; do
  [ "$k" -eq 1 ] || panel_after "driver$((k - 1))" "driver$k"
  check_vehicle_panel "driver$k"
  click 0.7368 0.794
done
click 0.7368 0.886
screen_after driver8 custom
check_vehicle_panel custom
help_at new 0.6536 0.778 custom
help_at delete 0.3464 0.8806 custom
# New, where Create has its help too; Back to the list.
click 0.6536 0.778
help_at create 0.356 0.7736 custom
click 0.644 0.7736

# Select, the course selection's helps, and its Garage.
click 0.3464 0.778
help_at race 0.2952 0.84 bottom
help_at garage_button 0.5 0.84 bottom
help_at back_to_drivers 0.7048 0.84 side
click 0.5 0.84
alive "in the garage"
# Another click where the pointer already is.
again() {
  mouse_down
  sleep 0.15
  xdotool mouseup 1
  sleep 0.3
}
# Each tab, its list of up to 11 parts three at a time (Down, at 0.73,0.665,
# stops at the last three). The name boxes end at 0.945, the statistics'
# names at 0.205, the cash at 0.92.
# A tab's first page is another screen than the one before; a later page is
# looked at again for a few seconds until Down has moved the list on (the
# last page stays as it was: the list stops there).
list_moved() { region_moved "$1" "$2" 0.3 0.12 0.65 0.35 500 > /dev/null; }
shot=help_back_to_drivers
for tab in 0.0975 0.2225 0.3475 0.4725 0.5975; do
  click "$tab" 0.07
  for page in 1 2 3 4; do
    before=$shot
    shot="tab${tab#0.}_$page"
    if [ "$page" -eq 1 ]; then
      look_until "$shot" "the list of the tab at $tab" list_moved "$before" "$shot"
    else
      for _ in $(seq 1 10); do
        snap "$shot"
        list_moved "$before" "$shot" && break
        sleep 0.3
      done
    fi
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
# The round pause of a custom character, whose Garage label shows.
look_until standings "the custom character's round pause" garage_label standings
# The custom character's row (all scores 0: the first slot leads) ends at
# 0.806; its name is orange.
fits standings "the 17-letter name" 0.785 0.145 0.016 0.05 "$bright"

[ "$failed" = 0 ] || { echo "some text or bar runs past its panel"; exit 1; }
echo "every text and bar fits its panel"
