#!/usr/bin/env bash
# The real game measured as a player runs it, in a virtual X server at the
# window size of its graphics.cfg (800 x 600):
#
#  - idle on the main menu: CPU of the game's main thread and of the whole
#    process (the software GL driver's threads included), and frames a second;
#  - in an Instant Action race, reached through the menus as a player does:
#    frames a second at the cap over 30 s, the longest gap between two
#    frames, and CPU of the main thread and the process;
#  - the peak resident memory (VmHWM) once the menus stand and after the race.
#
# Frames are timed by bench/frame_clock.c (LD_PRELOAD in front of the
# buffer swap); CPU comes from /proc/<pid>/task/<tid>/stat; nothing in the
# game is changed for the measurement. The machine's load average is printed
# with the figures: other work on the machine shows in them.
#
# Usage: bench/measure_game.sh [-d DISPLAY_NUMBER] [-s RACE_SECONDS] BUILD_DIR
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
# own time stamps, and the longest gap between two frames in ms.
frame_rate() {
  awk -v a="$1" -v b="$2" 'NR >= a && NR <= b {
      if (NR > a) { gap = $1 - last; if (gap > worst) worst = gap }
      if (NR == a) first = $1; last = $1 }
    END { printf "%.2f %.1f", (b - a) * 1e9 / (last - first), worst / 1e6 }' "$work/frames.txt"
}
hwm_mb() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }

# Measures for $1 seconds; sets main_cpu, process_cpu, fps, worst_gap.
measure() {
  local t0 p0 f0 s0 t1 p1 f1 s1
  t0=$(thread_ticks); p0=$(process_ticks); f0=$(frames_so_far); s0=$(date +%s.%N)
  sleep "$1"
  t1=$(thread_ticks); p1=$(process_ticks); f1=$(frames_so_far); s1=$(date +%s.%N)
  alive "while measured"
  main_cpu=$(awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$ticks_per_second" \
    'BEGIN { printf "%.1f", 100 * (b - a) / hz / (e - s) }')
  process_cpu=$(awk -v a="$p0" -v b="$p1" -v s="$s0" -v e="$s1" -v hz="$ticks_per_second" \
    'BEGIN { printf "%.1f", 100 * (b - a) / hz / (e - s) }')
  read -r fps worst_gap <<< "$(frame_rate "$((f0 + 1))" "$f1")"
}

# The menus settle (their first frames after loading are not the idle ones).
sleep 3
measure "$menu_seconds"
menu_main=$main_cpu menu_process=$process_cpu menu_fps=$fps menu_gap=$worst_gap
menu_hwm=$(hwm_mb)

# Instant Action -> Select -> Race, each clicked once its screen is up; then
# the intro flight is skipped and the race measured from the moment the
# countdown is over (kept as shot "race").
click 0.3464 0.694
snap character
expect_button character 0.36 0.77 0.2 0.05
click 0.5 0.794
snap course
expect_button course 0.21 0.81 0.2 0.06
click 0.3464 0.84
skip_intro
wait_for_race_start race
measure "$race_seconds"
race_main=$main_cpu race_process=$process_cpu race_fps=$fps race_gap=$worst_gap
race_hwm=$(hwm_mb)
cp "$work/race.png" "$build/measure_race.png" 2>/dev/null || true

printf '%-22s %10s %10s %8s %12s %10s\n' "game ($(nproc) cpus)" "main CPU%" "proc CPU%" "fps" "worst gap ms" "peak MB"
printf '%-22s %10s %10s %8s %12s %10s\n' "menu idle ${menu_seconds}s" "$menu_main" "$menu_process" "$menu_fps" "$menu_gap" "$menu_hwm"
printf '%-22s %10s %10s %8s %12s %10s\n' "race ${race_seconds}s" "$race_main" "$race_process" "$race_fps" "$race_gap" "$race_hwm"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); race screenshot: $build/measure_race.png"
