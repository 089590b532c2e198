#!/usr/bin/env bash
# The real game in its run folder: its window opens at the size the
# configuration names, and asking the window to close ends the game with
# exit code 0. Arguments: the game binary and the run folder.
set -euo pipefail
binary=$(readlink -f "$1")
rundir=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
pid=""

# A display of its own: the display tests run side by side on the shared
# one, and their windows would stand over the game's in a screenshot or take
# its keys.
if [ -z "${BRIND_E2E_OWN_DISPLAY:-}" ]; then
  exec env BRIND_E2E_OWN_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
cc -o "$work/send_close" "$here/send_close.c" -lX11

# The configured windowed mode.
cfg=$(find "$rundir" -maxdepth 2 -iname graphics.cfg | head -n 1)
index=$(awk 'tolower($1) == "currentwindowed" { print $3 }' "$cfg")
want_w=$(awk -v k="res${index}width" 'tolower($1) == k { print $3 }' "$cfg")
want_h=$(awk -v k="res${index}height" 'tolower($1) == k { print $3 }' "$cfg")
grep -qi '^FullScreen = 0' "$cfg" || { echo "test expects a windowed configuration" >&2; exit 1; }

cd "$rundir"
# LeakSanitizer's exit-time scan of the whole game (GL driver threads and all)
# sometimes crashes its own tracer; leaks are looked for by the unit and
# display tests, so this run checks memory errors only.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  BRIND_NO_MSGBOX=1 ALSOFT_DRIVERS=null "$binary" > "$work/out.txt" 2>&1 &
pid=$!

wid=""
for _ in $(seq 1 100); do
  # Other display tests share this X server and may have windows of the
  # same name open: only the game's own window counts.
  wid=$(xdotool search --all --pid "$pid" --name '^Brindlemoor$' 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the game ended before its window opened:"; cat "$work/out.txt"; exit 1; }
  sleep 0.1
done
[ -n "$wid" ] || { echo "no window appeared"; exit 1; }

geometry=$(xwininfo -id "$wid")
got_w=$(awk '/^ *Width:/ { print $2 }' <<< "$geometry")
got_h=$(awk '/^ *Height:/ { print $2 }' <<< "$geometry")
echo "window $wid: ${got_w}x${got_h}, configured ${want_w}x${want_h}"
[ "$got_w" = "$want_w" ] && [ "$got_h" = "$want_h" ] || { echo "wrong window size"; exit 1; }

# The game keeps running its loop until asked to close.
sleep 1
kill -0 "$pid" 2>/dev/null || { echo "the game ended by itself:"; cat "$work/out.txt"; exit 1; }

"$work/send_close" "$wid"
status=0
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the game did not end after the close request"
  exit 1
fi
wait "$pid" || status=$?
pid=""
echo "exit code $status"
[ "$status" -eq 0 ] || { cat "$work/out.txt"; exit 1; }
