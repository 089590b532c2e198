#!/usr/bin/env bash
# Builds the game (Release), stages its run folder and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIND_TESTS=OFF >/dev/null
cmake --build build/release --target brindlemoor
cd build/release/run
exec ./brindlemoor "$@"
