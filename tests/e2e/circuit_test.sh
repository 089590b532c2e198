#!/usr/bin/env bash
# A circuit in the real game: main menu -> Circuit -> character -> the round
# pause with the standings of round 1 -> Enter -> the first race; after it
# the round pause again, now for round 2; Quit there brings back the main
# menu. Arguments: the game binary and the run folder.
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
