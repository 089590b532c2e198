#!/usr/bin/env bash
# The first spawn after a pause across a DeathMatch round change, between two
# real game processes (the host, and a joiner in a network namespace of its
# own; no computer drivers, rounds of 30 s). Until three tries have told (a
# try the arena's edge or the round's end ends first tells nothing; of at
# most six, two must tell): the joiner pauses, stays paused while the round
# runs out and the next one begins, resumes and spawns. Then its game runs
# slowly for a moment, held most of the time as a busy desktop holds a
# window, while the host's server drives its vehicle on alone. Let go, the
# joiner must race on whole: alive, its armour and shield gauges full, hurt
# by nothing (nothing else races, so any hurt is its own trail's).
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pair_shots=deathmatch_resume_spawn
source "$here/deathmatch_pair.sh"
source "$here/play_menus.sh"
source "$here/screen_checks.sh"
source "$here/pause_menu.sh"

# How long the joiner's game runs slowly after it is seen racing, and how
# long it is watched after (seconds).
slow_s=2
watch_s=0.5

pair_alone_match 2 1
echo "the joiner plays over: $pair_path"

# A round change gives both games new connections to the host's port.
use joiner
told=0
for try in 1 2 3 4 5 6; do
  # This round's two connections, taken while the joiner still races in it
  # (or waits in it, the first time). A busy host may end the round just
  # after the last try: the games come to the next round's server first.
  for _ in $(seq 1 240); do
    first=$(conns)
    [ "$(echo "$first" | grep -c .)" -ne 2 ] || break
    alive "while the games came to a round's server"
    sleep 0.25
  done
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
  # meanwhile. Let go, it is watched from the first picture it draws again.
  # Its clock runs on all the while, and its vehicle drives straight from
  # the spawn towards the arena's edge: the helper looks, holds and takes
  # the pictures itself, without a program started for each.
  verdict=0
  python3 "$here/slowed_spawn.py" "$wid" "$pid" "$slow_s" "$watch_s" "$shots/${shot_prefix}_spawn_$try" ||
    verdict=$?
  # Never left held, whatever became of the helper.
  kill -CONT "$pid" 2> /dev/null || true
  alive "after the joiner's game was let go"
  case "$verdict" in
    0)
      told=$((told + 1))
      echo "try $try: the joiner spawned after the pause and raced on whole after running slowly"
      ;;
    3) echo "try $try: the arena's edge took the joiner first; this try tells nothing" ;;
    5)
      # A host far behind on a busy machine makes up its round's last
      # seconds at once. The next try pauses in the next round.
      echo "try $try: the round ended under the joiner first; this try tells nothing"
      await_next_round_server "$now" 360 ||
        { echo "try $try: the games never came to the next round's server"; exit 1; }
      await_waiting "over_$try" 60 "the next round"
      ;;
    4)
      echo "try $try: after its game ran slowly, the joiner is hurt or down"
      exit 1
      ;;
    *)
      echo "try $try: the joiner's spawn could not be watched"
      exit 1
      ;;
  esac
  [ "$told" -lt 3 ] || break
done
[ "$told" -ge 2 ] ||
  { echo "only $told of $try tries told: the arena's edge or the round's end came first in the others"; exit 1; }
echo "$told spawns after a pause across a round change, each slowed and let go, raced on whole ($pair_path)"
