# Sourced by the end-to-end scripts after start_game.sh: a player's hands and
# eyes on the game's window. Before sourcing, set $shot_prefix; screenshots
# are kept as "<prefix>_<name>.png" in the run folder's sibling "e2e_shots".
# A script whose steps were timed for other pauses sets $click_hold and
# $click_settle (a click's hold and the wait after it) or $key_hold and
# $key_settle (a key's hold and the wait after it) before sourcing.
#
# wait_for_menus   waits until loading has drawn the menus, and sets $sw and
#                  $sh to the window's size
# snap NAME        a screenshot, $work/NAME.png (and a copy to keep)
# to X Y, click X Y   the pointer to, or a click at, fractions of the window
# press KEY        a key held for a few game steps
# rgb, red_blue, spread NAME X Y W H   what a rectangle of a screenshot shows
# difference NAME1 NAME2               how far apart two screenshots are
# skip_intro       once a race is started: its intro flight skipped
# expect_button NAME X Y W H           a lit button face there, or the end

click_hold=${click_hold:-0.2}
click_settle=${click_settle:-0.5}
key_hold=${key_hold:-0.3}
key_settle=${key_settle:-0.5}

shots="$rundir/../e2e_shots"
mkdir -p "$shots"

mean_of() { convert "$1" -colorspace gray -format '%[fx:mean]' info:; }
snap() { import -window "$wid" "$work/$1.png"; cp "$work/$1.png" "$shots/${shot_prefix}_$1.png"; }

# Loading ends with the menus: wait (up to 20 s on a busy machine) until the
# window is no longer black.
wait_for_menus() {
  for _ in $(seq 1 40); do
    sleep 0.5
    alive "during loading"
    import -window "$wid" "$work/load.png"
    awk -v m="$(mean_of "$work/load.png")" 'BEGIN { exit !(m > 0.03) }' && break
  done
  sleep 0.5
  read -r sw sh <<< "$(xdotool getwindowgeometry --shell "$wid" | awk -F= '/^WIDTH/ {w=$2} /^HEIGHT/ {h=$2} END {print w, h}')"
  echo "window ${sw}x${sh}"
}

# The game moves its cursor by the mouse's motion, not to where the pointer
# stands: the pointer first sweeps to the top left corner, where the game's
# cursor stops at the window's edge, and then goes to the place from there.
to() {
  xdotool mousemove --window "$wid" $((sw - 1)) $((sh - 1))
  sleep 0.2
  xdotool mousemove --window "$wid" 0 0
  sleep 0.2
  xdotool mousemove --window "$wid" "$(awk -v f="$1" -v s="$sw" 'BEGIN { printf "%d", f * s }')" \
    "$(awk -v f="$2" -v s="$sh" 'BEGIN { printf "%d", f * s }')"
  sleep 0.3
}
# The button is held over a few game steps, as the menus take a click from a
# held button.
click() {
  to "$1" "$2"
  xdotool mousedown 1
  sleep "$click_hold"
  xdotool mouseup 1
  sleep "$click_settle"
}
# Held for a few game steps, so the game's poll sees it go down.
press() {
  xdotool keydown --window "$wid" "$1" 2>/dev/null || xdotool keydown "$1"
  sleep "$key_hold"
  xdotool keyup --window "$wid" "$1" 2>/dev/null || xdotool keyup "$1"
  sleep "$key_settle"
}

# A rectangle of a screenshot, in window fractions, as ImageMagick geometry.
crop_of() {
  awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" -v sw="$sw" -v sh="$sh" \
    'BEGIN { printf "%dx%d+%d+%d", w * sw, h * sh, x * sw, y * sh }'
}
# Mean red, green and blue over the rectangle.
rgb() {
  convert "$work/$1.png" -crop "$(crop_of "$2" "$3" "$4" "$5")" +repage \
    -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info:
}
# Mean red and blue over the rectangle.
red_blue() {
  convert "$work/$1.png" -crop "$(crop_of "$2" "$3" "$4" "$5")" +repage \
    -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.b)]' info:
}
# The spread of brightness over the rectangle: text or a picture on it, not
# an empty bar or panel.
spread() {
  convert "$work/$1.png" -crop "$(crop_of "$2" "$3" "$4" "$5")" +repage \
    -format '%[fx:max(standard_deviation.r,max(standard_deviation.g,standard_deviation.b))]' info:
}
# A button face: lit blue, with some red in it (the backdrop's grid lines are
# blue without any).
expect_button() {
  local r b
  read -r r b <<< "$(red_blue "$@")"
  echo "$1: button at $2,$3: red $r blue $b"
  [ "$b" -gt $((r + 30)) ] && [ "$r" -gt 30 ] || { echo "no button face at $2,$3 on $1"; exit 1; }
}
# The main menu's six buttons (two columns of three) on a shot.
expect_main_menu() {
  local col row x y
  for col in 0 1; do
    for row in 0 1 2; do
      x=$(awk -v c=$col 'BEGIN { print 0.18 + 0.64 * (0.04 + 0.48 * c) }')
      y=$(awk -v r=$row 'BEGIN { print 0.63 + 0.32 * (0.12 + 0.3 * r) }')
      expect_button "$1" "$x" "$y" 0.2816 0.0512
    done
  done
}
# The root mean square difference of two screenshots, 0 (the same) to 1.
difference() {
  (compare -metric RMSE "$work/$1.png" "$work/$2.png" null: 2>&1 || true) | sed -n 's/.*(\(.*\)).*/\1/p'
}
# A race's loading and the intro flight over the arena, which Space skips
# (Escape does nothing while it plays); the countdown and the race follow.
skip_intro() {
  sleep 6
  alive "during the intro"
  snap intro
  press space
}
