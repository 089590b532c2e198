#!/usr/bin/env bash
# A custom character fitted in the real game's garage, through the menus:
# Instant Action -> Custom -> Select -> Garage. A chassis is chosen (the
# statistics show it) and bought with the character's cash (its saved file
# changes once: a second Buy of the same part pays nothing), its icon dragged
# onto the row of fitted parts, the shield's icon dragged off it (Escape does
# nothing in the garage meanwhile); with the engine dragged off
# too Exit does nothing, with it back Exit leaves. The saved file holds the
# fitted vehicle, the custom characters' panel names the new chassis, and the
# race that follows runs it without a shield (the HUD's shield gauge is empty).
# Arguments: the game binary and the run folder.
set -euo pipefail

# A character the player made earlier and that has won some cash: its file
# is there when the game starts, and goes when the script ends. Its name sorts
# before any other a test makes, so it is the first row of the custom
# characters' list.
name="0 Fitter"
cash=3000
source "$(dirname "$0")/saved_character.sh"
before_game=write_character
on_exit='rm -f "$rundir/$file"'

source "$(dirname "$0")/start_game.sh"
shot_prefix=garage
# Many steps in a row: a click is held long enough for a game slowed by a
# busy machine to see it.
click_hold=0.35
click_settle=0.6
source "$(dirname "$0")/play_menus.sh"
source "$(dirname "$0")/screen_checks.sh"

# A field of the saved file: the size word, then the record.
i32_at() { od -An -td4 -j $((4 + $1)) -N 4 "$file" | tr -d ' '; }
expect_field() {
  local got
  got=$(i32_at "$2")
  echo "saved $1: $got"
  [ "$got" = "$3" ] || { echo "the saved $1 is $got, not $3"; exit 1; }
}
# A press on an icon and a drag to another place, the button held all the way.
drag() {
  to "$1" "$2"
  mouse_down
  sleep 0.2
  local dx dy
  dx=$(awk -v a="$1" -v b="$3" -v s="$sw" 'BEGIN { printf "%d", (b - a) * s / 2 }')
  dy=$(awk -v a="$2" -v b="$4" -v s="$sh" 'BEGIN { printf "%d", (b - a) * s / 2 }')
  xdotool mousemove_relative -- "$dx" "$dy"
  sleep 0.2
  xdotool mousemove_relative -- "$dx" "$dy"
  sleep 0.3
  xdotool mouseup 1
  sleep 0.6
}
must() { "$@" || exit 1; }

# Where things are (window fractions, from Garage.txt and the menu files).
choice1="0.565 0.265"; choice2="0.565 0.415"
chassis_slot="0.5525 0.785"; shield_slot="0.6405 0.785"; engine_slot="0.7285 0.785"
off_the_row="0.25 0.3"
slot_rect() { awk -v x="$1" -v y="$2" 'BEGIN { print x - 0.03, y - 0.04, 0.06, 0.08 }'; }

wait_for_menus
# Instant Action, Custom: the vehicle panel names the fitted chassis.
click 0.3464 0.694
click 0.7368 0.886
await_screen custom_before "the custom characters" "panel 0.18 0.4 0.64 0.54"
# Select: the course selection, and its Garage.
click 0.3464 0.778
click 0.5 0.84
garage_panels="panel 0.5 0.12 0.46 0.58; panel 0.5 0.72 0.46 0.13; lit 0.70 0.04 0.24 0.06"
await_screen garage "the garage" "$garage_panels"
before=$(md5sum < "$file")

# Escape does nothing in the garage, which is left by Exit: once the game has
# taken the key in (SDL marks its window with the time of each key it takes),
# it still runs, with the garage up.
mark=$(user_time "$wid")
press Escape
for _ in $(seq 1 300); do
  [ "$(user_time "$wid")" != "$mark" ] && break
  sleep 0.1
done
[ "$(user_time "$wid")" != "$mark" ] || { echo "the game never took the Escape in"; exit 1; }
await_screen garage_escape "the garage after Escape" "$garage_panels"
alive "after Escape in the garage"

# The second chassis: its name, price and statistics come up.
click $choice2
previous=garage
await_screen chosen "the second chassis's statistics" "gone 0.04 0.52 0.38 0.06"
[ "$(md5sum < "$file")" = "$before" ] || { echo "choosing a part wrote the saved file"; exit 1; }

# Buy: paid and stored at once, the cash shown less; a second Buy of the
# part now owned pays nothing and writes nothing.
click 0.61 0.905
previous=chosen
await_screen bought "the cash less the price" "gone 0.70 0.04 0.24 0.06"
paid=$(md5sum < "$file")
[ "$paid" != "$before" ] || { echo "Buy did not store the purchase"; exit 1; }
expect_field cash 444 2300
expect_field "owned chassis" 464 3
click 0.61 0.905

# Its icon dragged onto the row of fitted parts: the chassis's icon there changes.
# The game takes the clicks and drags in turn, so by then it has taken the
# second Buy too.
drag $choice2 $chassis_slot
previous=bought
await_screen fitted "the chassis's icon among the fitted parts" "gone $(slot_rect $chassis_slot)"
[ "$(md5sum < "$file")" = "$paid" ] || { echo "a second Buy of the same part wrote the file again"; exit 1; }
expect_field cash 444 2300
# The shield's icon dragged off the row: its slot empties.
drag $shield_slot $off_the_row
previous=fitted
await_screen unshielded "the shield's slot empty" "gone $(slot_rect $shield_slot)"

# Without an engine the vehicle is not complete: Exit does nothing. The
# Engine tab clicked after it shows the engines in the garage still.
drag $engine_slot $off_the_row
previous=unshielded
await_screen engineless "the engine's slot empty" "gone $(slot_rect $engine_slot)"
click 0.85 0.905
click 0.3475 0.07
previous=engineless
await_screen incomplete "the engines' list in the garage after Exit" \
  "panel 0.5 0.12 0.46 0.58; panel 0.5 0.72 0.46 0.13; gone 0.62 0.2 0.32 0.06"
# The engine back on (the first engine), and Exit leaves for the course
# selection.
drag $choice1 $engine_slot
click 0.85 0.905
await_screen course "the course selection after Exit" "panel 0.18 0.74 0.64 0.2; nopanel 0.5 0.12 0.46 0.58"
expect_field chassis 320 1
expect_field shield 324 1337
expect_field engine 328 0
expect_field cash 444 2300

# Back to the custom characters: the vehicle panel names the new chassis and
# no shield.
click 0.7048 0.84
click 0.7368 0.886
previous=custom_before
await_screen custom_after "the custom characters' new vehicle" \
  "panel 0.18 0.4 0.64 0.54; gone 0.1037 0.1125 0.1364 0.0264; gone 0.1037 0.2115 0.2 0.0264"

# The race runs the fitted vehicle: no shield, so as soon as the gauges
# follow the vehicle (from the start signal on: the first look with the
# start's green lamps out, before the computer drivers can shoot a fitted
# shield away) the shield's gauge is dark while the armour's is lit.
# Seven computer drivers race too, and on a busy machine one of them can end
# the vehicle before the first look: the race is then tried again from the
# try-again screen.
click 0.3464 0.778
must start_race
raced=0
for attempt in 1 2 3 4; do
  look_until race "the race under way, or the try-again screen" race_or_over race
  if green_out race > /dev/null; then raced=1; break; fi
  echo "attempt $attempt: the vehicle was lost before the race was seen under way"
  click 0.5 0.493
  skip_intro
  wait_for_race_start racing
done
[ "$raced" = 1 ] || { echo "the vehicle never lived to the first look at the race"; exit 1; }
read -r ar ag ab <<< "$(rgb race 0.12 0.877 0.19 0.03)"
read -r sr sg sb <<< "$(rgb race 0.12 0.94 0.19 0.03)"
echo "race: armour gauge $ar $ag $ab, shield gauge $sr $sg $sb"
[ $((ar + ag + ab)) -gt $((2 * (sr + sg + sb))) ] ||
  { echo "the race shows a shield the vehicle no longer has ($shots/${shot_prefix}_race.png)"; exit 1; }
echo "bought, fitted, stored and raced"
