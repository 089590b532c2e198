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
# A click held over a few game steps, with the time it was let go.
press_at() {
  to "$1" "$2"
  mouse_down
  sleep 0.2
  xdotool mouseup 1
  pressed=$(date +%s.%N)
}

wait_for_menus
snap menus
expect_main_menu menus

# Main menu -> DeathMatch -> Select -> Join a game -> Internet servers.
click 0.3464 0.886
click 0.5 0.794
click 0.5 0.436
click 0.5 0.516
alive "on the internet list"
snap internet
rows=$(spread internet 0.19 0.22 0.5 0.1)
echo "internet list rows: spread $rows"
awk -v s="$rows" 'BEGIN { exit !(s > 0.2) }' || { echo "the internet list does not say that no master server is set"; exit 1; }

# Back -> By address, the silent host's port typed into the port dialog.
click 0.71 0.79
click 0.5 0.436
click 0.58 0.455
for _ in 1 2 3 4 5 6; do press BackSpace; done
xdotool type --delay 150 "$port"
sleep 0.3
click 0.385 0.587
snap address
expect_button address 0.3 0.635 0.4 0.05

press_at 0.5 0.56
joined=$pressed
sleep 1
alive "while the join waits"
snap connecting
connecting connecting || { echo "no connecting screen"; exit 1; }

# A window of a colour of its own over the middle of the game's, then gone:
# a game that keeps drawing paints the middle again; a game held inside its
# join would leave it unpainted.
display -geometry 400x150+200+225 -size 400x150 xc:'#00ff00' &
cover=$!
sleep 1
kill "$cover"
wait "$cover" 2>/dev/null || true
cover=""
sleep 0.7
alive "after the window was uncovered"
snap uncovered
connecting uncovered || { echo "the window was not drawn again while the join waited"; exit 1; }
waited=$(since "$joined")
echo "still connecting after $waited s"
awk -v t="$waited" 'BEGIN { exit !(t < 10) }' || { echo "too slow to look while the join waited"; exit 1; }

# The error screen once the join's time is up.
shown=""
for _ in $(seq 1 60); do
  sleep 0.5
  alive "while waiting for the error screen"
  snap error
  if error_shown error; then shown=$(since "$joined"); break; fi
done
[ -n "$shown" ] || { echo "no error screen"; exit 1; }
echo "error screen after $shown s"
awk -v t="$shown" 'BEGIN { exit !(t > 10 && t < 25) }' || { echo "the error screen came at the wrong time"; exit 1; }

# Ok: back to joining by address. Connect again, and give the join up:
# Escape, then the pause menu's Quit.
click 0.5 0.583
snap back
expect_button back 0.3 0.635 0.4 0.05
click 0.5 0.56
connecting_at=$(date +%s.%N)
snap connecting2
connecting connecting2 || { echo "no connecting screen the second time"; exit 1; }
press Escape
click 0.5 0.584
awk -v t="$(since "$connecting_at")" 'BEGIN { exit !(t < 10) }' || { echo "too slow to give the join up"; exit 1; }
sleep 1
alive "after the join was given up"
snap given_up
expect_main_menu given_up
# Nothing of the connecting screen beside the model view, where its panel
# would show.
read -r r1 g1 b1 <<< "$(rgb menus 0.686 0.42 0.012 0.16)"
read -r r2 g2 b2 <<< "$(rgb given_up 0.686 0.42 0.012 0.16)"
echo "beside the model view: $r1 $g1 $b1 at first, $r2 $g2 $b2 now"
for d in $((r1 - r2)) $((g1 - g2)) $((b1 - b2)); do
  [ "${d#-}" -le 12 ] || { echo "the connecting screen stayed behind the main menu"; exit 1; }
done

# Once more to the connecting screen, and the window closed while it waits.
click 0.3464 0.886
click 0.5 0.794
click 0.5 0.436
click 0.5 0.436
click 0.5 0.56
snap connecting3
connecting connecting3 || { echo "no connecting screen the third time"; exit 1; }
"$work/send_close" "$wid"
expect_clean_exit "a close request while the join waited"
