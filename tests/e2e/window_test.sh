#!/usr/bin/env bash
# The real game in its run folder: its window opens at the size the
# configuration names, and asking the window to close ends the game with
# exit code 0. Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/start_game.sh"
cc -o "$work/send_close" "$here/send_close.c" -lX11

# The configured windowed mode.
cfg=$(find "$rundir" -maxdepth 2 -iname graphics.cfg | head -n 1)
index=$(awk 'tolower($1) == "currentwindowed" { print $3 }' "$cfg")
want_w=$(awk -v k="res${index}width" 'tolower($1) == k { print $3 }' "$cfg")
want_h=$(awk -v k="res${index}height" 'tolower($1) == k { print $3 }' "$cfg")
grep -qi '^FullScreen = 0' "$cfg" || { echo "test expects a windowed configuration" >&2; exit 1; }

geometry=$(xwininfo -id "$wid")
got_w=$(awk '/^ *Width:/ { print $2 }' <<< "$geometry")
got_h=$(awk '/^ *Height:/ { print $2 }' <<< "$geometry")
echo "window $wid: ${got_w}x${got_h}, configured ${want_w}x${want_h}"
[ "$got_w" = "$want_w" ] && [ "$got_h" = "$want_h" ] || { echo "wrong window size"; exit 1; }

# The game keeps running its loop until asked to close.
sleep 1
alive "by itself"

"$work/send_close" "$wid"
expect_clean_exit "the close request"
