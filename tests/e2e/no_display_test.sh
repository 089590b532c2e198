#!/usr/bin/env bash
# Started where there is no display (over ssh, in a container), the game says
# so in one line and exits with status 1 instead of running unseen.
# Arguments: the game binary and the run folder.
set -euo pipefail
binary=$(readlink -f "$1")
cd "$2"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u BRIND_NO_MSGBOX \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" ALSOFT_DRIVERS=null \
  timeout 60 "$binary" > "$out" 2>&1 || status=$?
echo "exit code $status; it said:"
cat "$out"
[ "$status" -eq 1 ] || { echo "expected exit code 1 (124 means it kept running)"; exit 1; }
grep -q 'No display found' "$out" && grep -q 'DISPLAY' "$out" || { echo "no word of the missing display"; exit 1; }
[ "$(grep -c . "$out")" -eq 1 ] || { echo "more than the one line"; exit 1; }
