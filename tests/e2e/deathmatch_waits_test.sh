#!/usr/bin/env bash
# The DeathMatch screens that wait on the network, in the real game:
# - with no master server set (the shipped MasterServer.txt names none and
#   the environment none), the internet list says so;
# - joining a host that takes the connection and never answers: the
#   connecting screen stays up and the window keeps being drawn (a window
#   laid over it and taken away again is painted over at once), and the
#   error screen follows when the join's 12 s are over;
# - a join given up through the pause menu leaves the plain main menu;
# - a close request while a join waits ends the game at once.
# Arguments: the game binary and the run folder.
set -euo pipefail
unset BRIND_MASTER_SERVER
here=$(cd "$(dirname "$0")" && pwd)
source "$here/start_game.sh"
shot_prefix=deathmatch_waits
key_hold=0.2
key_settle=0.2
source "$here/play_menus.sh"
source "$here/screen_checks.sh"
source "$here/pause_menu.sh"
cc -o "$work/send_close" "$here/send_close.c" -lX11

# The silent host: it listens, and never accepts or says a word.
python3 - "$work/silent_port" <<'PY' &
import os, socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write("%d\n" % s.getsockname()[1])
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
time.sleep(600)
PY
silent=$!
cover=""
trap 'kill "$pid" "$silent" $cover 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 1 50); do [ -s "$work/silent_port" ] && break; sleep 0.1; done
port=$(cat "$work/silent_port")

# What the middle of the window shows: the connecting panel's cyan line, or
# the error panel's orange title.
connecting() {
  local r g b
  read -r r g b <<< "$(rgb "$1" 0.33 0.47 0.26 0.06)"
  echo "$1: connecting line $r $g $b"
  [ "$g" -gt 60 ] && [ "$b" -gt 80 ]
}
internet_said() {
  local rows
  rows=$(spread "$1" 0.19 0.22 0.5 0.1)
  echo "internet list rows: spread $rows"
  awk -v s="$rows" 'BEGIN { exit !(s > 0.2) }'
}
# The pause menu over the connecting screen: its panel and its Quit button.
paused_shown() {
  check_panel "$1" "${pause_panel[@]}" && check_button "$1" "${quit_button[@]}"
}
# A click held over a few game steps, with the time it was let go.
press_at() {
  to "$1" "$2"
  mouse_down
  sleep 0.2
  xdotool mouseup 1
  pressed=$(date +%s.%N)
}
# The join's own bound, as the game counts it.
join_s=12

wait_for_menus
snap menus
expect_main_menu menus

# Main menu -> DeathMatch -> Select -> Join a game -> Internet servers.
click 0.3464 0.886
click 0.5 0.794
click 0.5 0.436
click 0.5 0.516
look_until internet "the internet list saying that no master server is set" internet_said internet

# Back -> By address, the silent host's port typed into the port dialog.
click 0.71 0.79
click 0.5 0.436
click 0.58 0.455
for _ in 1 2 3 4 5 6; do press BackSpace; done
xdotool type --delay 150 "$port"
sleep 0.3
click 0.385 0.587
expect_button address 0.3 0.635 0.4 0.05

# Connect. A window of a colour of its own is laid over the middle of the
# game's and taken away: a game that keeps drawing paints the middle again,
# a game held inside its join would leave it unpainted until the join is
# over. A machine so busy that the join's time was nearly up before the
# cover went makes the try tell nothing: Ok on the error screen, and the
# next try.
repainted=0
for try in 1 2 3; do
  press_at 0.5 0.56
  joined=$pressed
  look_until connecting "the connecting screen" connecting connecting
  display -title brind_cover -geometry 400x150+200+225 -size 400x150 xc:'#00ff00' &
  cover=$!
  timeout "$e2e_wait" xdotool search --sync --onlyvisible --name '^brind_cover$' > /dev/null ||
    { echo "the cover never came up"; exit 1; }
  kill "$cover"
  wait "$cover" 2>/dev/null || true
  cover=""
  uncovered_at=$(since "$joined")
  # The connecting screen painted again, or the join over first.
  until=$((SECONDS + e2e_wait))
  while [ "$SECONDS" -lt "$until" ]; do
    alive "after the window was uncovered"
    snap uncovered
    if connecting uncovered; then repainted=1; break; fi
    error_shown uncovered && break
  done
  [ "$repainted" -eq 0 ] || break
  awk -v t="$uncovered_at" -v j="$join_s" 'BEGIN { exit !(t > j - 4) }' ||
    { echo "the window was not drawn again while the join waited (uncovered $uncovered_at s into it)"; exit 1; }
  echo "try $try tells nothing: the cover went $uncovered_at s into the join"
  click 0.5 0.583
  expect_button back_$try 0.3 0.635 0.4 0.05
done
[ "$repainted" -eq 1 ] || { echo "in no try did the cover go early enough in the join"; exit 1; }
echo "drawn again while connecting; the cover went $uncovered_at s into the join"

# The error screen once the join's time is up: not before, and by the
# game's own count of it.
look_until error "the error screen" error_shown error
shown=$(since "$joined")
echo "error screen after $shown s"
awk -v t="$shown" 'BEGIN { exit !(t > 10) }' || { echo "the error screen came before the join's time was up"; exit 1; }
grep -q "^net: client: lost: no connection to 127.0.0.1:$port within $join_s s" "$gameout" ||
  { echo "the game did not say that it gave the join up after $join_s s:"; cat "$gameout"; exit 1; }

# Ok: back to joining by address. Connect again, and give the join up:
# Escape, then the pause menu's Quit.
click 0.5 0.583
expect_button back 0.3 0.635 0.4 0.05
press_at 0.5 0.56
connecting_at=$pressed
look_until connecting2 "the connecting screen the second time" connecting connecting2
press Escape
look_until paused "the pause menu over the connecting screen" paused_shown paused
click 0.5 0.584
awk -v t="$(since "$connecting_at")" -v j="$join_s" 'BEGIN { exit !(t < j) }' || { echo "too slow to give the join up"; exit 1; }
expect_main_menu given_up
# Nothing of the connecting screen beside the model view, where its panel
# would show: the strip there as it was at first, but for the backdrop's
# glow and a star or two (a pixel that moved by more than 8 % of the range).
strip=$(crop_of 0.686 0.42 0.012 0.16)
convert "$work/menus.png" -crop "$strip" +repage "$work/strip_menus.png"
convert "$work/given_up.png" -crop "$strip" +repage "$work/strip_given_up.png"
moved=$(compare -metric AE -fuzz 8% "$work/strip_menus.png" "$work/strip_given_up.png" null: 2>&1 || true)
pixels=$(identify -format '%[fx:w*h]' "$work/strip_menus.png")
echo "beside the model view: $moved of $pixels pixels other than at first"
[ "$((4 * ${moved%.*}))" -le "$pixels" ] || { echo "the connecting screen stayed behind the main menu"; exit 1; }

# Once more to the connecting screen, and the window closed while it waits.
click 0.3464 0.886
click 0.5 0.794
click 0.5 0.436
click 0.5 0.436
click 0.5 0.56
look_until connecting3 "the connecting screen the third time" connecting connecting3
"$work/send_close" "$wid"
expect_clean_exit "a close request while the join waited"
