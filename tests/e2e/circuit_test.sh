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
expect_round_pause() {
  local share
  for row in 0 1 2 3 4 5 6 7; do
    y=$(awk -v r=$row 'BEGIN { print 0.05 + 0.74 * (0.12 + 0.108 * r) + 0.01 }')
    share=$(spread "$1" 0.53 "$y" 0.25 0.045)
    echo "$1: standings row $((row + 1)) spread $share"
    awk -v s="$share" 'BEGIN { exit !(s > 0.05) }' || { echo "standings row $((row + 1)) is empty on $1"; exit 1; }
  done
  share=$(spread "$1" 0.1 0.2 0.32 0.4)
  echo "$1: course picture spread $share"
  awk -v s="$share" 'BEGIN { exit !(s > 0.05) }' || { echo "no course picture on $1"; exit 1; }
}

# Main menu: Circuit, left column, middle row.
snap mainmenu
click 0.3464 0.79
alive "after Circuit"
click 0.5 0.794
alive "after the character was chosen"
snap pause1
expect_round_pause pause1

# Enter, left on the round pause's button bar: the first race.
click 0.2952 0.885
alive "when the race started"
skip_intro
# On a busy machine the race can take a while to show: look until it does.
raced=0
for _ in $(seq 1 20); do
  sleep 1
  alive "during the race"
  snap race
  diff=$(difference pause1 race)
  if awk -v d="$diff" 'BEGIN { exit !(d > 0.08) }'; then raced=1; break; fi
done
echo "race against round pause: difference $diff"
[ "$raced" = 1 ] || { echo "the race looks like the round pause"; exit 1; }

# The race runs its round time and then until one driver is left; the round
# pause comes back for round 2 (its "Round" number differs from round 1's).
back=""
for _ in $(seq 1 150); do
  sleep 1
  alive "during the race"
  snap wait
  if [ "$(compare -metric AE -fuzz 10% "$work/pause1.png" "$work/wait.png" null: 2>&1 || true)" -lt \
       $((sw * sh / 3)) ]; then
    back=1
    break
  fi
done
[ -n "$back" ] || { echo "the round pause did not come back after the race"; exit 1; }
sleep 1
snap pause2
expect_round_pause pause2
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
alive "after Quit"
to 0.5 0.3
snap back
# The main menu's six buttons stand where the round pause was (the menus'
# backdrop drifts and the logo turns, so the shot as a whole never repeats).
expect_main_menu back
left=$(difference pause2 back)
echo "main menu against the round pause: difference $left"
awk -v l="$left" 'BEGIN { exit !(l > 0.08) }' || { echo "Quit did not leave the round pause"; exit 1; }
