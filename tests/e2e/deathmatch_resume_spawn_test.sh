#!/usr/bin/env bash
# The first spawn after a pause across a DeathMatch round change, between two
# real game processes (the host, and a joiner in a network namespace of its
# own; no computer drivers, rounds of 30 s). Three times over: the joiner
# pauses, stays paused while the round runs out and the next one begins,
# resumes and spawns. Then its game is held for a moment, as a busy desktop
# holds a window, while the host's server drives its vehicle on alone. Let
# go, the joiner must race on whole: alive, its armour and shield gauges full,
# hurt by nothing (nothing else races, so any hurt is its own trail's).
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pair_shots=deathmatch_resume_spawn
source "$here/deathmatch_pair.sh"
click_settle=0.4
source "$here/play_menus.sh"
source "$here/screen_checks.sh"

# The pause menu's panel and its two buttons (Resume, Quit to menus), in
# window fractions.
pause_panel=(0.3 0.35 0.4 0.3)
resume_button=(0.36 0.464 0.28 0.06)
quit_button=(0.36 0.554 0.28 0.06)
# How long the joiner's game is held, and how long it is watched after.
hold_seconds=0.8
watch_ns=1000000000

expect_paused() {
  snap "$1"
  check_panel "$1" "${pause_panel[@]}"
  check_button "$1" "${resume_button[@]}"
  check_button "$1" "${quit_button[@]}"
}

pair_alone_match 2 1
echo "the joiner plays over: $pair_path"

# The connections to the host's port: a round change gives both games new
# ones.
conns() { ss -Htn state established "( sport = :$port )" | awk '{ print $4 }' | sort; }
use joiner
for try in 1 2 3; do
  # This round's two connections, taken while the joiner still races in it
  # (or waits in it, the first time).
  first=$(conns)
  [ "$(echo "$first" | grep -c .)" -eq 2 ] || { echo "try $try: the two games are not both connected"; exit 1; }
  press Escape
  alive "on the joiner's Escape"
  expect_paused "paused_$try"

  back=0
  for _ in $(seq 1 360); do
    now=$(conns)
    if [ "$(echo "$now" | grep -c .)" -eq 2 ] && [ -z "$(comm -12 <(echo "$first") <(echo "$now"))" ]; then
      back=1
      break
    fi
    alive "while the next round began"
    sleep 0.25
  done
  [ "$back" -eq 1 ] || { echo "try $try: the games never came to the next round's server"; exit 1; }
  expect_paused "next_round_paused_$try"
  menu_click Pause ButtonEnter
  alive "after the joiner's Resume"
  await_waiting "resumed_$try" 60 "the next round"

  # Up spawns (pressed again only while the wait is still on: once racing,
  # Up would boost towards the arena's edge); the joiner races with its
  # gauges full.
  raced=0
  for _ in $(seq 1 20); do
    screens waiting "$work/resumed_$try.png" > /dev/null && press Up
    snap "resumed_$try"
    if screens unhurt "$work/resumed_$try.png"; then
      raced=1
      break
    fi
    alive "while the joiner spawned"
  done
  [ "$raced" -eq 1 ] || { echo "try $try: the joiner never raced after resuming"; exit 1; }

  kill -STOP "$pid"
  sleep "$hold_seconds"
  kill -CONT "$pid"
  # Shots first, judged after: the watch is over well before the straight
  # drive from the spawn could reach the arena's edge.
  watched=()
  deadline=$(($(date +%s%N) + watch_ns))
  while [ "$(date +%s%N)" -lt "$deadline" ] || [ "${#watched[@]}" -lt 2 ]; do
    shot="let_go_${try}_${#watched[@]}"
    snap "$shot"
    watched+=("$shot")
  done
  alive "after the joiner's game was let go"
  for shot in "${watched[@]}"; do
    screens unhurt "$work/$shot.png" || { echo "try $try: after its game was held, the joiner is hurt or down ($shot)"; exit 1; }
  done
  echo "try $try: the joiner spawned after the pause and raced on whole after being held"
done
echo "three spawns after a pause across a round change, each held and let go, raced on whole ($pair_path)"
