#!/usr/bin/env bash
# The real game measured as a player runs it, in a virtual X server at the
# window size of its graphics.cfg (800 x 600):
#
#  - idle on the main menu: CPU of the game's main thread and of the whole
#    process (the software GL driver's threads included), and frames a second;
#  - in Instant Action races, reached through the menus as a player does:
#    frames a second, the longest gap between two frames, and CPU of the
#    main thread and the process, over race time only. Nobody steers the
#    player's vehicle, so a race lasts until it meets an edge or a wall,
#    a few seconds in; each race is measured from the end of its countdown
#    to the last look that still showed it running (the HUD up), and the
#    next starts from Try Again, until RACE_SECONDS of racing are measured
#    (at most 12 races). Every race's window is printed with its length and
#    how it ended, then the figures over all of them;
#  - the peak resident memory (VmHWM) once the menus stand and after the
#    races.
#
# Frames are timed by bench/frame_clock.c (LD_PRELOAD in front of the
# buffer swap); CPU comes from /proc/<pid>/task/<tid>/stat; nothing in the
# game is changed for the measurement. The machine's load average is printed
# with the figures: other work on the machine shows in them.
#
# Usage: bench/measure_game.sh [-d DISPLAY_NUMBER] [-s RACE_SECONDS] BUILD_DIR
#   RACE_SECONDS  race time to gather (default 30)
#   BUILD_DIR  a release build with the benches on (the game in BUILD_DIR/run,
#              the shim in BUILD_DIR/bench/libframe_clock.so)
# The way to the race is that of tests/e2e/race_test.sh, with the same hands
# and eyes (tests/e2e/play_menus.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

display=""
race_seconds=30
menu_seconds=10
while getopts "d:s:" opt; do
  case $opt in
    d) display=$OPTARG ;;
    s) race_seconds=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=$(readlink -f "${1:?usage: $0 [-d N] [-s S] BUILD_DIR}")
rundir="$build/run"
shim="$build/bench/libframe_clock.so"
[ -x "$rundir/brindlemoor" ] || { echo "no game in $rundir"; exit 1; }
[ -f "$shim" ] || { echo "no frame clock at $shim (configure with -DBRIND_BENCH=ON)"; exit 1; }

pid=""
source "$here/own_display.sh"
export DISPLAY=":$display"

cd "$rundir"
BRIND_FRAME_LOG="$work/frames.txt" LD_PRELOAD="$shim" BRIND_NO_MSGBOX=1 ALSOFT_DRIVERS=null \
  BRIND_MASTER_SERVER=127.0.0.1:9 ./brindlemoor > "$work/out.txt" 2>&1 &
pid=$!
alive() { kill -0 "$pid" 2>/dev/null || { echo "the game ended $1:"; cat "$work/out.txt"; exit 1; }; }

source "$here/../tests/e2e/game_window.sh"
await_game_window "$pid"
# Its screenshots stay in the scratch folder: the build's run folder is left
# as it was.
shot_prefix=measure
shots="$work"
source "$here/../tests/e2e/play_menus.sh"
wait_for_menus

ticks_per_second=$(getconf CLK_TCK)
# CPU ticks (user + system) of one thread, or of the whole process.
thread_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/task/$pid/stat"; }
process_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
frames_so_far() { wc -l < "$work/frames.txt"; }
# Frames a second between frame line numbers $1 and $2 (1-based), from their
# own time stamps, the longest gap between two frames in ms, and the time
# from the first of them to the last in s.
frame_rate() {
  awk -v a="$1" -v b="$2" 'NR >= a && NR <= b {
      if (NR > a) { gap = $1 - last; if (gap > worst) worst = gap }
      if (NR == a) first = $1; last = $1 }
    END { printf "%.2f %.1f %.3f", (b - a) * 1e9 / (last - first), worst / 1e6, (last - first) / 1e9 }' "$work/frames.txt"
}
hwm_mb() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }

# CPU percentages of the main thread and the process between two samples
# "thread_ticks process_ticks seconds": sets main_cpu and process_cpu.
cpu_between() {
  local t0 p0 s0 t1 p1 s1
  read -r t0 p0 s0 <<< "$1"
  read -r t1 p1 s1 <<< "$2"
  main_cpu=$(awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$ticks_per_second" \
    'BEGIN { printf "%.1f", 100 * (b - a) / hz / (e - s) }')
  process_cpu=$(awk -v a="$p0" -v b="$p1" -v s="$s0" -v e="$s1" -v hz="$ticks_per_second" \
    'BEGIN { printf "%.1f", 100 * (b - a) / hz / (e - s) }')
}
sample() { echo "$(thread_ticks) $(process_ticks) $(date +%s.%N)"; }

# Measures for $1 seconds; sets main_cpu, process_cpu, fps, worst_gap.
measure() {
  local a b f0 f1
  a=$(sample); f0=$(frames_so_far)
  sleep "$1"
  b=$(sample); f1=$(frames_so_far)
  alive "while measured"
  cpu_between "$a" "$b"
  read -r fps worst_gap _ <<< "$(frame_rate "$((f0 + 1))" "$f1")"
}

# One race, from the end of its countdown until it is over or $1 seconds
# have passed, looked at every few tenths of a second. The window ends at
# the last look that showed the race running (the HUD up), so no frame of
# the result screen is in it. Appends "frames seconds worst_gap_ms
# thread_ticks process_ticks cpu_seconds" of the window to $work/races.txt
# and sets fps, worst_gap, main_cpu, process_cpu, race_seconds_seen (the
# window's length), race_end (how it ended) and race_cut (1 when the time
# ran out before the race did). Returns 1, measuring nothing, when no look
# saw the race running.
measure_race() {
  local limit=$1 first now f0 f_now f_last start_sample last_sample span
  f0=$(frames_so_far); start_sample=$(sample)
  last_sample=$start_sample; f_last=$f0
  first=$(date +%s.%N)
  race_end="cut at the time asked for, the race still on"
  race_cut=1
  while :; do
    alive "during the race"
    now=$(sample); f_now=$(frames_so_far)
    snap look
    if ! hud_lit look; then
      race_end="the race was over"
      race_cut=0
      break
    fi
    last_sample=$now; f_last=$f_now
    awk -v a="$first" -v b="$(date +%s.%N)" -v l="$limit" 'BEGIN { exit !(b - a >= l) }' && break
    sleep 0.2
  done
  # A busy machine may look too late to see a short race at all: it is
  # told, and left out.
  if [ "$f_last" -le $((f0 + 2)) ]; then
    race_seconds_seen=0
    return 1
  fi
  read -r fps worst_gap span <<< "$(frame_rate "$((f0 + 1))" "$f_last")"
  cpu_between "$start_sample" "$last_sample"
  race_seconds_seen=$(printf '%.1f' "$span")
  awk -v a="$start_sample" -v b="$last_sample" -v n="$((f_last - f0 - 1))" -v span="$span" -v g="$worst_gap" \
    'BEGIN { split(a, x, " "); split(b, y, " "); printf "%d %s %s %d %d %.3f\n", n, span, g, y[1] - x[1], y[2] - x[2], y[3] - x[3] }' \
    >> "$work/races.txt"
}

# The menus settle (their first frames after loading are not the idle ones).
sleep 3
measure "$menu_seconds"
menu_main=$main_cpu menu_process=$process_cpu menu_fps=$fps menu_gap=$worst_gap
menu_hwm=$(hwm_mb)

# Instant Action -> Select -> Race, each clicked once its screen is up; then
# the intro flight is skipped and each race measured from the moment its
# countdown is over (the first kept as shot "race").
click 0.3464 0.694
snap character
expect_button character 0.36 0.77 0.2 0.05
click 0.5 0.794
snap course
expect_button course 0.21 0.81 0.2 0.06
click 0.3464 0.84
: > "$work/races.txt"
races=0
measured=0
while :; do
  races=$((races + 1))
  skip_intro
  wait_for_race_start race
  [ "$races" = 1 ] && cp "$work/race.png" "$build/measure_race.png" 2>/dev/null || true
  left=$(awk -v r="$race_seconds" -v m="$measured" 'BEGIN { printf "%.1f", r - m }')
  if measure_race "$left"; then
    printf 'race %2d: %5s s of race measured, %s fps, worst gap %s ms, main CPU %s%%, process CPU %s%%; %s\n' \
      "$races" "$race_seconds_seen" "$fps" "$worst_gap" "$main_cpu" "$process_cpu" "$race_end"
  else
    echo "race $races: over before it was seen running, not measured"
  fi
  measured=$(awk -v m="$measured" -v s="$race_seconds_seen" 'BEGIN { printf "%.3f", m + s }')
  # A race cut short used up the time asked for.
  [ "$race_cut" = 0 ] || break
  awk -v m="$measured" -v r="$race_seconds" 'BEGIN { exit !(m >= r) }' && break
  [ "$races" -lt 12 ] || break
  # Try Again, once the try-again screen is up.
  press_button try_again 0.36 0.464 0.28 0.06
done
race_hwm=$(hwm_mb)
[ -s "$work/races.txt" ] || { echo "no race was seen running: nothing measured"; exit 1; }
# The figures over every race window: frames over their time, the worst
# gap of any, CPU ticks over their time.
read -r race_fps race_gap race_main race_process race_total <<< "$(awk -v hz="$ticks_per_second" \
  '{ frames += $1; secs += $2; if ($3 > gap) gap = $3; t += $4; p += $5; cpu_secs += $6 }
   END { printf "%.2f %.1f %.1f %.1f %.1f", frames / secs, gap, 100 * t / hz / cpu_secs, 100 * p / hz / cpu_secs, secs }' \
  "$work/races.txt")"

printf '%-22s %10s %10s %8s %12s %10s\n' "game ($(nproc) cpus)" "main CPU%" "proc CPU%" "fps" "worst gap ms" "peak MB"
printf '%-22s %10s %10s %8s %12s %10s\n' "menu idle ${menu_seconds}s" "$menu_main" "$menu_process" "$menu_fps" "$menu_gap" "$menu_hwm"
printf '%-22s %10s %10s %8s %12s %10s\n' "$races races, ${race_total}s" "$race_main" "$race_process" "$race_fps" "$race_gap" "$race_hwm"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); race screenshot: $build/measure_race.png"
