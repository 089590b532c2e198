#!/usr/bin/env bash
# A circuit in the real game: main menu -> Circuit -> character -> the round
# pause with the standings of round 1 -> Enter -> the first race; after it
# the round pause again, now for round 2, with the pointer still resting on
# Race and its help text up: every standing's cash stays in sight; Quit
# there brings back the main menu. Arguments: the game binary and the run
# folder.
set -euo pipefail
source "$(dirname "$0")/start_game.sh"
shot_prefix=circuit
source "$(dirname "$0")/play_menus.sh"

wait_for_menus

# The round pause: the standings panel (right) has a lit row of text in each
# of its eight rows, and the course picture (left) is lit too.
round_pause_shown() {
  local share
  for row in 0 1 2 3 4 5 6 7; do
    y=$(awk -v r=$row 'BEGIN { print 0.05 + 0.74 * (0.12 + 0.108 * r) + 0.01 }')
    share=$(spread "$1" 0.53 "$y" 0.25 0.045)
    echo "$1: standings row $((row + 1)) spread $share"
    awk -v s="$share" 'BEGIN { exit !(s > 0.05) }' || { echo "standings row $((row + 1)) is empty on $1"; return 1; }
  done
  share=$(spread "$1" 0.1 0.2 0.32 0.4)
  echo "$1: course picture spread $share"
  awk -v s="$share" 'BEGIN { exit !(s > 0.05) }' || { echo "no course picture on $1"; return 1; }
}
# Whether shot $2 differs from the round pause of shot $1 as a race does.
raced_from() {
  local diff
  diff=$(difference "$1" "$2")
  echo "$2 against $1: difference $diff"
  awk -v d="$diff" 'BEGIN { exit !(d > 0.08) }'
}
# Whether shot $2 shows the round pause of shot $1 (its panels in their
# places: less than a third of the pixels differ).
round_pause_back() {
  local pixels
  pixels=$( (compare -metric AE -fuzz 10% "$work/$1.png" "$work/$2.png" null: 2>&1 || true) | sed 's/ .*//')
  echo "$2: $pixels pixels unlike $1"
  [ "$pixels" -lt $((sw * sh / 3)) ]
}

# Main menu: Circuit, left column, middle row.
snap mainmenu
click 0.3464 0.79
click 0.5 0.794
look_until pause1 "the round pause of round 1" round_pause_shown pause1

# Enter, left on the round pause's button bar: the first race.
click 0.2952 0.885
skip_intro
look_until race "the race" raced_from pause1 race

# The race runs its round time and then until one driver is left; the round
# pause comes back for round 2 (its "Round" number differs from round 1's).
e2e_wait=300 look_until wait "the round pause after the race" round_pause_back pause1 wait
look_until pause2 "the round pause of round 2" round_pause_shown pause2

# The pointer rests on Race from the click that started the race: its face
# is lit as under the pointer (orange, no longer blue), and its help text is
# up. The cash of every row, the lower ones too, reads the same as once the
# pointer has left for an empty place and taken the help text with it.
race_face=(0.1992 0.846 0.192 0.078)
race_face_lit() {
  local r b
  read -r r b <<< "$(red_blue "$1" "${race_face[@]}")"
  echo "$1: Race face red $r blue $b"
  if [ "$2" = hovered ]; then [ "$r" -gt $((b + 30)) ]; else [ "$b" -gt $((r + 30)) ]; fi
}
look_until pause2 "the pointer resting on Race after the race" race_face_lit pause2 hovered
to 0.5 0.805
look_until away "the Race button plain once the pointer left it" race_face_lit away plain
cash_box() { crop_of 0.815 "$(awk -v r="$1" 'BEGIN { print 0.05 + 0.74 * (0.12 + 0.108 * r) }')" 0.117 0.0666; }
for row in 4 5 6 7; do
  convert "$work/pause2.png" -crop "$(cash_box $row)" +repage "$work/cash_under.png"
  convert "$work/away.png" -crop "$(cash_box $row)" +repage "$work/cash_free.png"
  lit=$(convert "$work/cash_free.png" -format '%[fx:max(standard_deviation.r,max(standard_deviation.g,standard_deviation.b))]' info:)
  unlike=$( (compare -metric AE -fuzz 10% "$work/cash_under.png" "$work/cash_free.png" null: 2>&1 || true) | sed 's/ .*//')
  size=$(identify -format '%[fx:w*h]' "$work/cash_free.png")
  echo "row $((row + 1)) cash: spread $lit, $unlike of $size pixels unlike with the help text up"
  awk -v s="$lit" 'BEGIN { exit !(s > 0.05) }' || { echo "row $((row + 1)) shows no cash ($shots/${shot_prefix}_away.png)"; exit 1; }
  [ "$unlike" -lt $((size / 50)) ] ||
    { echo "the help text of Race covers row $((row + 1))'s cash ($shots/${shot_prefix}_pause2.png)"; exit 1; }
done
# The help text was up all the same: its orange banner under the button bar.
for shot in pause2 away; do
  banner=$(share $shot 0.18 0.955 0.64 0.04 '(r>0.7 && b<0.4)')
  echo "$shot: help banner $banner"
  if [ $shot = pause2 ]; then want='b > 0.05'; else want='b < 0.01'; fi
  awk -v b="$banner" "BEGIN { exit !($want) }" || { echo "Race's help text is not where it belongs on $shot"; exit 1; }
done
# The round number, top left: its pixels change from "1" to "2".
numbox=$(awk -v sw="$sw" -v sh="$sh" 'BEGIN { printf "%dx%d+%d+%d", 0.19 * sw, 0.072 * sh, 0.26 * sw, 0.068 * sh }')
convert "$work/pause1.png" -crop "$numbox" +repage "$work/number1.png"
convert "$work/pause2.png" -crop "$numbox" +repage "$work/number2.png"
number=$( (compare -metric AE -fuzz 10% "$work/number1.png" "$work/number2.png" null: 2>&1 || true) | sed 's/ .*//')
echo "round number pixels changed: $number"
[ "$number" -gt 20 ] || { echo "the round number did not move on"; exit 1; }

# Quit, right on the button bar: the main menu. The pointer then moves off
# the Exit button that takes Quit's place, so every face shows plain.
click 0.6998 0.885
to 0.5 0.3
# The main menu's six buttons stand where the round pause was (the menus'
# backdrop drifts and the logo turns, so the shot as a whole never repeats).
expect_main_menu back
left=$(difference pause2 back)
echo "main menu against the round pause: difference $left"
awk -v l="$left" 'BEGIN { exit !(l > 0.08) }' || { echo "Quit did not leave the round pause"; exit 1; }
