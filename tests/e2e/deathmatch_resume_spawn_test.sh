#!/usr/bin/env bash
# The first spawn after a pause across a DeathMatch round change, between two
# real game processes (the host, and a joiner in a network namespace of its
# own; no computer drivers, rounds of 30 s). Until three tries have told (a
# try the arena's edge ends first tells nothing; of at most six, two must
# tell): the joiner pauses, stays paused while the round runs out and the
# next one begins, resumes and spawns. Then its game runs slowly for a
# moment, held most of the time as a busy desktop holds a window, while the
# host's server drives its vehicle on alone. Let go, the joiner must race on
# whole: alive, its armour and shield gauges full, hurt by nothing (nothing
# else races, so any hurt is its own trail's).
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pair_shots=deathmatch_resume_spawn
source "$here/deathmatch_pair.sh"
source "$here/play_menus.sh"
source "$here/screen_checks.sh"
source "$here/pause_menu.sh"

# How long the joiner's game runs slowly after it is seen racing, and how
# long it is watched after.
slow_ns=2000000000
watch_ns=500000000

pair_alone_match 2 1
echo "the joiner plays over: $pair_path"

# A round change gives both games new connections to the host's port.
use joiner
told=0
for try in 1 2 3 4 5 6; do
  # This round's two connections, taken while the joiner still races in it
  # (or waits in it, the first time).
  first=$(conns)
  [ "$(echo "$first" | grep -c .)" -eq 2 ] || { echo "try $try: the two games are not both connected"; exit 1; }
  press Escape
  alive "on the joiner's Escape"
  expect_paused "paused_$try"

  await_next_round_server "$first" 360 || { echo "try $try: the games never came to the next round's server"; exit 1; }
  expect_paused "next_round_paused_$try"
  # A click a busy machine lost leaves the menu up: Resume again.
  resumed=0
  for _ in $(seq 1 4); do
    menu_click Pause ButtonEnter
    for _ in $(seq 1 10); do
      snap "resumed_$try"
      if check_nopanel "resumed_$try" "${pause_panel[@]}" > /dev/null; then
        resumed=1
        break
      fi
      alive "after the joiner's Resume"
      sleep 0.5
    done
    [ "$resumed" -eq 0 ] || break
  done
  [ "$resumed" -eq 1 ] || { echo "try $try: the pause menu stays up after Resume"; exit 1; }
  await_waiting "resumed_$try" 60 "the next round"

  # Up spawns. As soon as the joiner is seen racing with its gauges full,
  # its game is held, then runs only a few hundredths of a second now and
  # then, as a game on a machine too busy for it: its states come seldom and
  # from far behind where the host's server has driven its vehicle on alone
  # meanwhile. The window keeps the last picture the game drew, so a shot
  # while held tells whether it raced by then; if not, it goes on a moment
  # and is held again.
  key_hold=0.1 key_settle=0.02 press Up
  held=0
  for _ in $(seq 1 40); do
    kill -STOP "$pid"
    snap "held_$try"
    if screens unhurt "$work/held_$try.png"; then
      held=1
      break
    fi
    kill -CONT "$pid"
    screens waiting "$work/held_$try.png" > /dev/null && key_hold=0.1 key_settle=0.02 press Up
    alive "while the joiner spawned"
    sleep 0.1
  done
  [ "$held" -eq 1 ] || { echo "try $try: the joiner never raced after resuming"; exit 1; }
  slow_end=$(($(date +%s%N) + slow_ns))
  while [ "$(date +%s%N)" -lt "$slow_end" ]; do
    sleep 0.17
    kill -CONT "$pid"
    sleep 0.03
    kill -STOP "$pid"
  done
  kill -CONT "$pid"
  # Let go, the game first makes up the steps it missed and only then draws
  # again: the watch starts with the first picture unlike the held one. A
  # hurt shows at once and stays for seconds while the shield fills again;
  # the watch is over well before the straight drive from the spawn could
  # reach the arena's edge.
  fresh=0
  for _ in $(seq 1 60); do
    snap "let_go_$try"
    changed=$(compare -metric AE -fuzz 10% "$work/held_$try.png" "$work/let_go_$try.png" null: 2>&1 || true)
    if [ "$(echo "$changed" | awk '{ print int($1) }')" -gt 5000 ]; then
      fresh=1
      break
    fi
    alive "after the joiner's game was let go"
    sleep 0.1
  done
  [ "$fresh" -eq 1 ] || { echo "try $try: the joiner's game never drew again after being let go"; exit 1; }
  watched=("let_go_$try")
  deadline=$(($(date +%s%N) + watch_ns))
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    shot="let_go_${try}_${#watched[@]}"
    snap "$shot"
    watched+=("$shot")
  done
  alive "after the joiner's game was let go"
  # A spawn heading for the arena's edge may reach it first: that try tells
  # nothing, and another is made.
  verdict="whole"
  for shot in "${watched[@]}"; do
    screens unhurt "$work/$shot.png" && continue
    if screens arena "$work/$shot.png"; then
      verdict="walled"
    else
      echo "try $try: after its game ran slowly, the joiner is hurt or down ($shot)"
      exit 1
    fi
    break
  done
  if [ "$verdict" = whole ]; then
    told=$((told + 1))
    echo "try $try: the joiner spawned after the pause and raced on whole after running slowly"
  else
    echo "try $try: the arena's edge took the joiner first; this try tells nothing"
  fi
  [ "$told" -lt 3 ] || break
done
[ "$told" -ge 2 ] || { echo "only $told of $try tries told: the arena's edge took the joiner first in the others"; exit 1; }
echo "$told spawns after a pause across a round change, each slowed and let go, raced on whole ($pair_path)"
