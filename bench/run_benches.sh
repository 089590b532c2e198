#!/usr/bin/env bash
# Runs every benchmark of bench/ and prints one table: the server world's
# step (WorldStep), the game step as the game runs it (GameStep: server and
# client halves) and the frame on the real renderer (Frame: menus and race,
# in a virtual X server of our own).
#
# Usage: bench/run_benches.sh [-d DISPLAY_NUMBER] [BUILD_DIR]
#   BUILD_DIR  a build configured with -DBRIND_BENCH=ON (default:
#              build/release, configured and built here when missing)
# The machine's load average is printed with the table: other work on the
# machine shows in wall-clock figures; the CPU and call counts much less.
set -euo pipefail
cd "$(dirname "$0")/.."

display=""
while getopts "d:" opt; do
  case $opt in
    d) display=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=${1:-build/release}
if [ ! -x "$build/bench/frame_bench" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIND_TESTS=OFF -DBRIND_BENCH=ON > /dev/null
  cmake --build "$build" --target world_step_bench game_step_bench frame_bench frame_clock brindlemoor > /dev/null
fi
build=$(readlink -f "$build")

source bench/own_display.sh

export BRIND_MASTER_SERVER=127.0.0.1:9 ALSOFT_DRIVERS=null BRIND_NO_MSGBOX=1
for b in world_step_bench game_step_bench frame_bench; do
  echo "running $b ..." >&2
  DISPLAY=":$display" "$build/bench/$b" --benchmark_format=json --benchmark_out="$work/$b.json" \
    --benchmark_out_format=json > /dev/null 2> "$work/$b.err" || { cat "$work/$b.err" >&2; exit 1; }
done

python3 - "$work" <<'EOF'
import json, sys, os
work = sys.argv[1]
rows = []
for name in ("world_step_bench", "game_step_bench", "frame_bench"):
    with open(os.path.join(work, name + ".json")) as f:
        data = json.load(f)
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            rows.append((b["name"], "error: " + b.get("error_message", ""), {}))
            continue
        unit = b.get("time_unit", "ns")
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[unit]
        label = b.get("label", "")
        name = b["name"].split("/iterations")[0] + (" " + label if label else "")
        rows.append((name, "%.1f" % (b["real_time"] * scale), b))
cols = [("cpu_ms", "%.2f"), ("main_ms", "%.2f"), ("gl_calls", "%.0f"), ("draws", "%.0f"),
        ("server_us", "%.1f"), ("client_us", "%.1f"), ("server_cpu_us", "%.1f"), ("client_cpu_us", "%.1f"),
        ("server_max_us", "%.0f"), ("client_max_us", "%.0f")]
print("%-30s %10s" % ("benchmark", "us/iter") + "".join(" %9s" % c.replace("_us", "").replace("_ms", "") for c, _ in cols))
for name, time, b in rows:
    line = "%-30s %10s" % (name, time)
    for c, fmt in cols:
        line += " %9s" % (fmt % b[c] if c in b else "")
    print(line)
EOF
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cpus"
