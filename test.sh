#!/usr/bin/env bash
# Builds everything and runs every test: all of them under AddressSanitizer and
# UndefinedBehaviorSanitizer (display and end-to-end tests in a virtual X
# server), the network transport's tests again under ThreadSanitizer, and a
# short run of the game-message fuzz target.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# No modal box may wait for a click in a test; no test touches a real sound device.
export BRIND_NO_MSGBOX=1 ALSOFT_DRIVERS=null
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

# The benchmarks are built (so they keep compiling) but never run here.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIND_SANITIZE=address -DBRIND_BENCH=ON >/dev/null
cmake --build build/asan -j "$jobs"

status=0
# Only the transport's tests need the ThreadSanitizer build.
net_targets=$(ninja -C build/asan -t targets all | sed -n 's/^\(unit_net[A-Za-z0-9_]*\): phony$/\1/p')
if [ -n "$net_targets" ]; then
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIND_SANITIZE=thread >/dev/null
  cmake --build build/tsan -j "$jobs" --target $net_targets
  echo "== network tests under ThreadSanitizer"
  ctest --test-dir build/tsan -L net -j "$jobs" --output-on-failure || status=1
fi
echo "== all tests under AddressSanitizer"
# -noreset: the display tests come and go, and a server that resets each time
# its last client leaves can refuse the next one on a busy machine.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure || status=1
# The game's messages, fuzzed through the server's and the client's dispatch
# for a short while (libFuzzer needs clang; the longer runs are by hand).
if command -v clang++ > /dev/null; then
  echo "== game messages fuzzed for 30 s"
  tests/fuzz/run_short.sh 30 || status=1
fi
exit $status
