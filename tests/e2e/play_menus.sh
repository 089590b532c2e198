# Sourced by the end-to-end scripts after start_game.sh: a player's hands and
# eyes on the game's window. Before sourcing, set $shot_prefix; screenshots
# are kept as "<prefix>_<name>.png" in the run folder's sibling "e2e_shots",
# or in $shots when the script sets it.
# A script whose steps were timed for other pauses sets $click_hold and
# $click_settle (a click's hold and the wait after it) or $key_hold and
# $key_settle (a key's hold and the wait after it) before sourcing.
#
# wait_for_menus   waits until loading has drawn the main menu, and sets $sw
#                  and $sh to the window's size
# snap NAME        a screenshot, $work/NAME.png (and a copy to keep)
# look_until NAME WHAT CHECK...        shot NAME taken again and again until
#                  CHECK... passes on it; after $e2e_wait seconds the script
#                  fails, saying that WHAT never came and what CHECK last said
# to X Y, click X Y   the pointer to, or a click at, fractions of the window
# double_click N X Y   N clicks in quick succession at X, Y, as a player's
#                  double (N 2) or triple (N 3) click
# mouse_down       the first button pressed where the pointer stands; every
#                  press goes through it (see there)
# press KEY        a key held for a few game steps
# rgb, red_blue, spread NAME X Y W H   what a rectangle of a screenshot shows
# difference NAME1 NAME2               how far apart two screenshots are
# skip_intro       once a race is started: its intro flight skipped
# wait_for_race_start NAME             looks until the countdown is over (or
#                  the race is already lost: lost_race_shown NAME)
# green_out NAME   whether the start's green lamps are out and the HUD up
# share, hud_lit   what part of a rectangle matches; whether the HUD is up
# button_shown, main_menu_shown NAME ...  whether a shot shows a button face
#                  there, or the main menu's six
# expect_button NAME X Y W H           a lit button face there, or the end
# expect_main_menu NAME                the main menu, or the end
# press_button NAME X Y W H            on a slow machine: waits for the lit
#                  face, clicks its middle, and waits for the screen to change
# shows_race NAME  whether a shot shows a race (sky and HUD bars)
# yellow_span NAME Y H   where the status line's yellow runs across a band
# error_shown NAME the connection error screen's panel stands on a shot
# since T          seconds (one decimal) from T, a `date +%s.%N`, to now
# await_gone FILE WHAT   waits until the game has removed FILE, or fails
#                  after $e2e_wait seconds saying WHAT is still there

play_menus_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
click_hold=${click_hold:-0.1}
click_settle=${click_settle:-0.2}
key_hold=${key_hold:-0.1}
key_settle=${key_settle:-0.2}

# How long a look waits for what it must see: a machine busy with other work
# may take many times as long as a quiet one, and a look that sees it at
# once ends at once.
e2e_wait=${e2e_wait:-90}
shots=${shots:-"$rundir/../e2e_shots"}
mkdir -p "$shots"

snap() { import -window "$wid" "$work/$1.png"; cp "$work/$1.png" "$shots/${shot_prefix}_$1.png"; }

# Looks again and again, with the game checked alive between looks, until
# the check passes on the shot; its words of the last look are kept for the
# failure, which names the kept shots (the first look and the last).
look_until() {
  local name=$1 what=$2 start=$SECONDS said first=""
  shift 2
  while :; do
    alive "while waiting for $what"
    snap "$name"
    if said=$("$@" 2>&1); then
      [ -z "$said" ] || echo "$said"
      return 0
    fi
    [ -n "$first" ] || { first="$work/${name}_first.png"; cp "$work/$name.png" "$first"; }
    [ $((SECONDS - start)) -lt "$e2e_wait" ] || break
    sleep 0.3
  done
  [ -z "$said" ] || echo "$said"
  cp "$first" "$shots/${shot_prefix}_${name}_first.png"
  echo "$what never came in ${e2e_wait} s (the first look: $shots/${shot_prefix}_${name}_first.png, the last: $shots/${shot_prefix}_$name.png)"
  exit 1
}

# Loading ends with the main menu: its six buttons are looked for.
wait_for_menus() {
  read -r sw sh <<< "$(xdotool getwindowgeometry --shell "$wid" | awk -F= '/^WIDTH/ {w=$2} /^HEIGHT/ {h=$2} END {print w, h}')"
  echo "window ${sw}x${sh}"
  look_until menus "the main menu after loading" main_menu_shown menus > /dev/null
}

# The game moves its cursor by the mouse's motion, not to where the pointer
# stands: the pointer first sweeps to the top left corner, where the game's
# cursor stops at the window's edge, and then goes to the place from there.
# The game takes each motion on its own, in order, however many come in one
# of its steps, so the three need no pause between them.
to() {
  xdotool mousemove --window "$wid" $((sw - 1)) $((sh - 1)) \
    mousemove --window "$wid" 0 0 \
    mousemove --window "$wid" "$(awk -v f="$1" -v s="$sw" 'BEGIN { printf "%d", f * s }')" \
    "$(awk -v f="$2" -v s="$sh" 'BEGIN { printf "%d", f * s }')"
  sleep 0.05
}
# A press close to the one before it and sooner than the double-click
# interval after it is the second click of a double click, which presses no
# button: SDL counts the clicks with half a second and 32 pixels either way,
# timed as the game takes the presses in, which a busy machine's slow step
# delays. Two presses at one spot meant as clicks of their own are kept a
# second apart, and the second waits for more than half a second after the
# game was seen to take the first in: SDL marks the window with the X time of
# each press it takes in (_NET_WM_USER_TIME).
last_press=0
last_press_x=-1000
last_press_y=-1000
press_window=""
press_mark=""
user_time() { xprop -id "$1" _NET_WM_USER_TIME 2>/dev/null | sed -n 's/.* = //p'; }
pace_press() {
  local X Y SCREEN WINDOW start taken wait
  eval "$(xdotool getmouselocation --shell)"
  if [ $((X > last_press_x ? X - last_press_x : last_press_x - X)) -le 40 ] &&
    [ $((Y > last_press_y ? Y - last_press_y : last_press_y - Y)) -le 40 ]; then
    # A game that never marks its window costs ten seconds here, no more.
    start=$SECONDS
    while [ "$(user_time "$press_window")" = "$press_mark" ] && [ $((SECONDS - start)) -lt 10 ]; do sleep 0.05; done
    taken=$(date +%s.%N)
    wait=$(awk -v p="$last_press" -v t="$taken" -v n="$(date +%s.%N)" \
      'BEGIN { w = p + 1 - n; if (t + 0.6 - n > w) w = t + 0.6 - n; printf "%.2f", (w > 0 ? w : 0) }')
    sleep "$wait"
  fi
  last_press_x=$X
  last_press_y=$Y
  press_window=$WINDOW
  press_mark=$(user_time "$WINDOW")
}
mouse_down() {
  pace_press
  xdotool mousedown 1
  last_press=$(date +%s.%N)
}
# The game sees a press and its release in steps of their own, however short
# the click; the hold and the wait after it only keep a quick machine from
# being asked for more than it is shown.
click() {
  to "$1" "$2"
  mouse_down
  sleep "$click_hold"
  xdotool mouseup 1
  sleep "$click_settle"
}
# A player's double or triple click: the clicks a tenth of a second apart.
double_click() {
  to "$2" "$3"
  pace_press
  xdotool click --repeat "$1" --delay 100 1
  last_press=$(date +%s.%N)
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
button_shown() {
  local r b
  read -r r b <<< "$(red_blue "$@")"
  echo "$1: button at $2,$3: red $r blue $b"
  [ "$b" -gt $((r + 30)) ] && [ "$r" -gt 30 ]
}
# The main menu's six buttons (two columns of three) on a shot.
main_menu_shown() {
  local col row x y
  for col in 0 1; do
    for row in 0 1 2; do
      x=$(awk -v c=$col 'BEGIN { print 0.18 + 0.64 * (0.04 + 0.48 * c) }')
      y=$(awk -v r=$row 'BEGIN { print 0.63 + 0.32 * (0.12 + 0.3 * r) }')
      button_shown "$1" "$x" "$y" 0.2816 0.0512 || return 1
    done
  done
}
# A slow machine may still be bringing the screen up: the shot is taken
# again until the face shows.
expect_button() { look_until "$1" "the button face at $2,$3 on $1" button_shown "$@"; }
expect_main_menu() { look_until "$1" "the main menu on $1" main_menu_shown "$1"; }
# The connection error screen: its lines in their panel, in the menus'
# frame (an orange arena alone has the colour of its first line).
error_shown() {
  python3 "$play_menus_dir/deathmatch_screens.py" lost "$work/$1.png" > /dev/null
}

await_gone() {
  local start=$SECONDS
  while [ -e "$1" ] && [ $((SECONDS - start)) -lt "$e2e_wait" ]; do
    alive "while waiting for $2 to go"
    sleep 0.2
  done
  [ ! -e "$1" ] || { echo "$2 is still there after ${e2e_wait} s"; exit 1; }
}

since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }
# The root mean square difference of two screenshots, 0 (the same) to 1.
difference() {
  (compare -metric RMSE "$work/$1.png" "$work/$2.png" null: 2>&1 || true) | sed -n 's/.*(\(.*\)).*/\1/p'
}
# The share (0 to 1) of a rectangle's pixels for which an ImageMagick fx
# condition holds.
share() {
  convert "$work/$1.png" -crop "$(crop_of "$2" "$3" "$4" "$5")" +repage -fx "$6" -format '%[fx:mean]' info:
}
# Whether the HUD stands at the bottom left of a shot: the armour gauge's
# green label on its dark plate (a trail's wall filling the corner is lit
# all over). The race's countdown or the race itself, with the player's
# vehicle in it: not a menu, the intro, or the race going on after the
# vehicle is out.
hud_lit() {
  convert "$work/$1.png" -crop "$(crop_of 0.02 0.878 0.1 0.033)" +repage -depth 8 txt:- |
    awk -F'[(),]' '/^[0-9]/ { r = $3; g = $4; b = $5; n++
                               if (g > 153 && r < 128 && b < 128) lit++; if (r < 64 && g < 64 && b < 64) dark++ }
                   END { exit !(n && lit / n > 0.08 && dark / n > 0.3) }'
}
# A race's loading and the intro flight over the arena, which Space skips
# (Escape does nothing while it plays); the countdown and the race follow.
# The intro is known by its yellow "Press SPACE to skip" line; a busy machine
# may take a while to show it, and may be past it already.
skip_intro() {
  local yellow start=$SECONDS
  while :; do
    alive "before the intro"
    snap intro
    yellow=$(share intro 0.2 0.44 0.6 0.08 '(r>0.85 && g>0.85 && b<0.7)')
    if awk -v y="$yellow" 'BEGIN { exit !(y > 0.002) }'; then
      press space
      return 0
    fi
    hud_lit intro && return 0
    [ $((SECONDS - start)) -lt "$e2e_wait" ] || break
    sleep 0.25
  done
  echo "no intro flight came in ${e2e_wait} s (the last look: $shots/${shot_prefix}_intro.png)"
  exit 1
}
# The left and right ends (window fractions) of the status line's pale
# yellow across the band from Y of height H; "0 0" when there is none.
yellow_span() {
  python3 - "$work/$1.png" "$2" "$3" <<'EOF'
import subprocess
import sys

path, top, height = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
_, size, _, px = data.split(b"\n", 3)
w, h = map(int, size.split())
lit = [False] * w
for y in range(int(top * h), int((top + height) * h)):
    for x in range(w):
        r, g, b = px[3 * (y * w + x):3 * (y * w + x) + 3]
        lit[x] = lit[x] or (r > 204 and g > 204 and 89 < b < 179)
# The line is the widest run of lit columns whose letters stand at most a
# word's gap apart: a computer driver's yellow elsewhere in the band is not
# part of it.
gap = max(4, w // 50)
best, start, last = (0, 0), None, None
for x in range(w):
    if lit[x]:
        if start is None or x - last > gap:
            start = x
        last = x
        if last + 1 - start > best[1] - best[0]:
            best = (start, last + 1)
if best[1] - best[0] < 1 or best[1] - best[0] >= w:
    print(0, 0)
else:
    print("%.4f %.4f" % (best[0] / w, best[1] / w))
EOF
}
# Looks until the race has begun (kept as shot NAME): the countdown's red
# lamps went out after they were seen lit (the green lamps of the start, or
# the race; Escape pauses it from then on). A look that comes late may never
# see them: the HUD up without them on looks two seconds apart is the race
# too (they stay lit for three). Each look is kept quick, for a race is
# soon lost: on a busy machine it may be lost before any look saw it run,
# and the try-again screen's preview, whose crossed-out hull is as red as a
# lamp, ends the wait too (the caller finds the race over).
wait_for_race_start() {
  local red seen=0 clear="" start=$SECONDS
  while :; do
    alive "before the race started"
    snap "$1"
    red=$(share "$1" 0.38 0.14 0.24 0.08 '(r>0.6 && g<0.4 && b<0.4)')
    if awk -v s="$red" 'BEGIN { exit !(s > 0.01) }'; then
      lost_race_shown "$1" && return 0
      seen=1
      clear=""
    elif [ "$seen" = 1 ]; then
      return 0
    elif hud_lit "$1"; then
      if [ -z "$clear" ]; then
        clear=$(date +%s.%N)
      elif awk -v t="$(since "$clear")" 'BEGIN { exit !(t >= 2) }'; then
        return 0
      fi
    else
      clear=""
    fi
    [ $((SECONDS - start)) -lt "$e2e_wait" ] || break
    sleep 0.1
  done
  echo "the race never started in ${e2e_wait} s (the last look: $shots/${shot_prefix}_$1.png, red lamps $red)"
  exit 1
}
# Whether shot NAME shows the try-again screen: its Try again button under
# the character preview's black window (the arena's sky is never that dark).
lost_race_shown() {
  button_shown "$1" 0.36 0.463 0.28 0.06 > /dev/null &&
    awk -v s="$(share "$1" 0.38 0.03 0.24 0.11 'max(r,max(g,b)) < 0.04')" 'BEGIN { exit !(s > 0.5) }'
}
# Whether the start's green lamps are out on a shot with the HUD up: the race
# runs, and the HUD's gauges follow the player's vehicle.
green_out() {
  local green
  green=$(share "$1" 0.38 0.14 0.24 0.08 '(g>0.6 && r<0.4 && b<0.4)')
  echo "$1: green lamps $green"
  awk -v s="$green" 'BEGIN { exit !(s < 0.01) }' && hud_lit "$1"
}
# Whether shot NAME shows a race: the arena's blue-green night sky at the top
# left (the menus' backdrop is purple, more red than green) and the HUD.
shows_race() {
  local r g b
  read -r r g b <<< "$(rgb "$1" 0.01 0.01 0.05 0.07)"
  echo "$1: sky $r $g $b"
  [ "$g" -gt "$r" ] && hud_lit "$1"
}

# A busy machine shows the next screen late, and a click before it lands on
# nothing: the button is clicked once its face is lit, and the screen is then
# watched until it changes.
press_button() {
  local name=$1 x=$2 y=$3 w=$4 h=$5
  expect_button "$@"
  click "$(awk -v a="$x" -v w="$w" 'BEGIN { print a + w / 2 }')" "$(awk -v a="$y" -v h="$h" 'BEGIN { print a + h / 2 }')"
  look_until "${name}_after" "a change of the screen after the click on $name" changed_from "$name" "${name}_after"
}
# Whether shot $2 differs from shot $1 as another screen does.
changed_from() {
  local d
  d=$(difference "$1" "$2")
  echo "$2: $d from $1"
  awk -v d="$d" 'BEGIN { exit !(d > 0.05) }'
}
