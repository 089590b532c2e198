#!/usr/bin/env bash
# The chat of a DeathMatch between two real games, read off the host's
# screen. A line whose last letters and Enter the joiner typed while its game
# was held up (stopped for a moment, as a busy desktop holds a window) comes
# as whole as the same line typed at leisure. Two lines the players end at
# the same moment stand clear of each other in the host's message list.
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/deathmatch_pair.sh"
pair_shots=deathmatch_chat
source "$here/play_menus.sh"

# The players' colours as the feed lightens them: their lines are told apart
# from the sky, day or night, and from each other by them.
joiner_ink="254,202,127"
host_ink="127,237,254"

# The game in use is held up (no step, no frame) and let go again.
held=""
hold() {
  held=$pid
  kill -STOP "$held"
}
release() {
  kill -CONT "$held"
  held=""
}

# A line stays in the message list for some three seconds, fewer on a quick
# machine: the host's window is watched, straight from its X server, from
# before the line is sent until a picture shows a line in each of the
# colours $2 (up to a minute) as watch $1. The picture: its name and, a
# colour a line, where its lowest line of that colour stands ("top bottom
# left right"), in $work/$1.txt.
watcher=""
watch_host() {
  DISPLAY=${game_display[host]} python3 "$here/watch_feed.py" "${game_wid[host]}" "$2" 60 \
    "$shots/${pair_shots}_$1.png" > "$work/$1.txt" &
  watcher=$!
}
trap '[ -z "$held" ] || kill -CONT "$held" 2> /dev/null || true; [ -z "$watcher" ] || kill "$watcher" 2> /dev/null || true; pair_cleanup' EXIT

# Waits for watch $1 to end; the script ends if it saw no line.
first_lines() {
  local status=0
  wait "$watcher" || status=$?
  watcher=""
  cat "$work/$1.txt"
  [ "$status" -eq 0 ] || { echo "no chat line came to the host's screen"; exit 1; }
  alive "while the host's screen was watched"
}

# Looks (as shot $1) until the host's message list holds no line of the
# players' colours.
await_empty_list() {
  use host
  for _ in $(seq 1 60); do
    snap "$1"
    if ! screens firstfeed "$joiner_ink" "$work/$1.png" > /dev/null &&
      ! screens firstfeed "$host_ink" "$work/$1.png" > /dev/null; then
      return 0
    fi
    alive "while waiting for an empty message list"
    sleep 0.5
  done
  echo "the host's message list never emptied"
  exit 1
}

# Looks at the game in use until its chat line is $1 ("open" or "shut").
await_chat() {
  for _ in $(seq 1 60); do
    snap chat
    if screens typing "$work/chat.png" > /dev/null; then
      [ "$1" = open ] && return 0
    else
      [ "$1" = shut ] && return 0
    fi
    alive "while waiting for the chat line to be $1"
    sleep 0.1
  done
  echo "the chat line of $current is never $1"
  exit 1
}

# Enter on the game in use, held until its chat line is $1: a game whose
# steps are slow sees a key only if it is down at one of them.
enter_until() {
  xdotool keydown --window "$wid" Return
  await_chat "$1"
  xdotool keyup --window "$wid" Return
}

# Rounds of five minutes: the chat is over long before the first ends.
pair_alone_match 0 5

# The line typed at leisure, one letter a step: how wide it stands.
await_empty_list empty
use joiner
enter_until open
xdotool type --window "$wid" --delay 80 "hello all"
watch_host leisurely "$joiner_ink"
enter_until shut
first_lines leisurely
leisurely=$(tail -n 1 "$work/leisurely.txt" | awk '{ print $4 - $3 + 1 }')

# The same line, its last letters and Enter typed while the joiner's game is
# held up: they come to it in one step.
await_empty_list empty
use joiner
enter_until open
xdotool type --window "$wid" --delay 80 "hello "
sleep 0.5
hold
xdotool type --window "$wid" --delay 80 "all"
xdotool keydown --window "$wid" Return
sleep 0.3
watch_host hurried "$joiner_ink"
release
await_chat shut
xdotool keyup --window "$wid" Return
first_lines hurried
hurried=$(tail -n 1 "$work/hurried.txt" | awk '{ print $4 - $3 + 1 }')
echo "the line typed at leisure stands $leisurely pixels wide, the one typed in a long step $hurried"
[ "$leisurely" -gt 100 ] || { echo "the line typed at leisure is too short to tell by"; exit 1; }
[ "$((hurried - leisurely))" -le 2 ] && [ "$((leisurely - hurried))" -le 2 ] ||
  { echo "the line typed in a long step lost letters"; exit 1; }

# Both players end a line at the same moment: the two reach the host's
# message list a step or a few apart. The joiner's has tails below, the
# host's capitals and quotes on top; whichever comes first, neither line's
# letters reach into the other's rows.
await_empty_list empty
use host
enter_until open
xdotool type --window "$wid" --delay 80 "Hey Joy"
use joiner
enter_until open
xdotool type --window "$wid" --delay 80 "gypsy jug"
sleep 0.5
watch_host together "$joiner_ink/$host_ink"
xdotool keydown --window "$wid" Return
DISPLAY=${game_display[host]} xdotool keydown --window "${game_wid[host]}" Return
await_chat shut
use host
await_chat shut
xdotool keyup --window "$wid" Return
DISPLAY=${game_display[joiner]} xdotool keyup --window "${game_wid[joiner]}" Return
first_lines together
read -r j_top j_bottom _ <<< "$(sed -n 2p "$work/together.txt")"
read -r h_top h_bottom _ <<< "$(sed -n 3p "$work/together.txt")"
echo "the joiner's line covers rows $j_top to $j_bottom, the host's $h_top to $h_bottom"
# Lines that came seconds apart would stand clear whatever the spacing.
apart=$((h_top > j_top ? h_top - j_top : j_top - h_top))
[ "$apart" -le $((3 * (j_bottom - j_top + 1) / 2)) ] || { echo "the two lines did not come together"; exit 1; }
# Between the letters of the two, rows enough for both dark rims.
[ $((j_bottom + 3)) -lt "$h_top" ] || [ $((h_bottom + 3)) -lt "$j_top" ] ||
  { echo "the two chat lines run into each other"; exit 1; }
alive "after the chat"
echo "chat between two games: every letter typed goes out, and each line stands clear of the next"
