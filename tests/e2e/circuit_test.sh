#!/usr/bin/env bash
# A circuit in the real game: main menu -> Circuit -> character -> the round
# pause with the standings of round 1 -> Enter -> the first race; after it
# the round pause again, now for round 2; Quit there brings back the main
# menu. Arguments: the game binary and the run folder.
set -euo pipefail
source "$(dirname "$0")/start_game.sh"
shots="$rundir/../e2e_shots"
mkdir -p "$shots"

mean_of() { convert "$1" -colorspace gray -format '%[fx:mean]' info:; }
snap() { import -window "$wid" "$work/$1.png"; cp "$work/$1.png" "$shots/circuit_$1.png"; }

for _ in $(seq 1 40); do
  sleep 0.5
  alive "during loading"
  import -window "$wid" "$work/load.png"
  awk -v m="$(mean_of "$work/load.png")" 'BEGIN { exit !(m > 0.03) }' && break
done
sleep 0.5
read -r sw sh <<< "$(xdotool getwindowgeometry --shell "$wid" | awk -F= '/^WIDTH/ {w=$2} /^HEIGHT/ {h=$2} END {print w, h}')"
echo "window ${sw}x${sh}"

# Clicks at fractions of the window, from the top left corner (the game
# moves its cursor by the mouse's motion), the button held a few steps.
click() {
  local x y
  x=$(awk -v f="$1" -v s="$sw" 'BEGIN { printf "%d", f * s }')
  y=$(awk -v f="$2" -v s="$sh" 'BEGIN { printf "%d", f * s }')
  xdotool mousemove --window "$wid" $((sw - 1)) $((sh - 1))
  sleep 0.2
  xdotool mousemove --window "$wid" 0 0
  sleep 0.2
  xdotool mousemove --window "$wid" "$x" "$y"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}
# Mean red, green and blue over a rectangle given in window fractions.
rgb() {
  local geom
  geom=$(awk -v x="$2" -v y="$3" -v w="$4" -v h="$5" -v sw="$sw" -v sh="$sh" \
    'BEGIN { printf "%dx%d+%d+%d", w * sw, h * sh, x * sw, y * sh }')
  convert "$work/$1.png" -crop "$geom" +repage \
    -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info:
}
# The spread of brightness over a rectangle: text or a picture on it, not an
# empty bar or panel.
spread() {
  local geom
  geom=$(awk -v x="$2" -v y="$3" -v w="$4" -v h="$5" -v sw="$sw" -v sh="$sh" \
    'BEGIN { printf "%dx%d+%d+%d", w * sw, h * sh, x * sw, y * sh }')
  convert "$work/$1.png" -crop "$geom" +repage -format '%[fx:max(standard_deviation.r,max(standard_deviation.g,standard_deviation.b))]' info:
}
press() {
  xdotool keydown --window "$wid" "$1" 2>/dev/null || xdotool keydown "$1"
  sleep 0.3
  xdotool keyup --window "$wid" "$1" 2>/dev/null || xdotool keyup "$1"
  sleep 0.5
}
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
sleep 6
alive "during the intro"
press space
# On a busy machine the race can take a while to show: look until it does.
raced=0
for _ in $(seq 1 20); do
  sleep 1
  alive "during the race"
  snap race
  diff=$( (compare -metric RMSE "$work/pause1.png" "$work/race.png" null: 2>&1 || true) | sed -n 's/.*(\(.*\)).*/\1/p')
  if awk -v d="$diff" 'BEGIN { exit !(d > 0.08) }'; then raced=1; break; fi
done
echo "race against round pause: difference $diff"
[ "$raced" = 1 ] || { echo "the race looks like the round pause"; exit 1; }

# The race runs its round time and then until one driver is left; the round
# pause comes back for round 2 (its "Round" number differs from round 1's).
back=""
for _ in $(seq 1 90); do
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

# Quit, right on the button bar: the main menu.
click 0.6998 0.885
alive "after Quit"
sleep 0.5
snap back
# The menus' backdrop drifts and the logo turns, so no two shots of the main
# menu are alike: the screen must only be far nearer the main menu than the
# round pause it came from.
diff=$( (compare -metric RMSE "$work/mainmenu.png" "$work/back.png" null: 2>&1 || true) | sed -n 's/.*(\(.*\)).*/\1/p')
left=$( (compare -metric RMSE "$work/pause2.png" "$work/back.png" null: 2>&1 || true) | sed -n 's/.*(\(.*\)).*/\1/p')
echo "main menu again: difference $diff (from the round pause $left)"
awk -v d="$diff" -v l="$left" 'BEGIN { exit !(d < 0.15 && 2 * d < l) }' || { echo "Quit did not bring back the main menu"; exit 1; }
