#!/usr/bin/env bash
# A short run of the game-message fuzz target, for ./test.sh: builds it with
# clang (AddressSanitizer) in build/fuzz and runs it for a while on the
# corpus captured from real games. New inputs go to a scratch folder, never
# into the repository's corpus. Arguments: the seconds to run (default 30).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-30}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIND_SANITIZE=address > /dev/null
cmake --build build/fuzz --target fuzz_game_messages
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The target works in the run folder: every path it is given is absolute.
ASAN_OPTIONS="detect_leaks=0" "$PWD/build/fuzz/tests/fuzz_game_messages" -max_total_time="$seconds" \
  -print_final_stats=1 -artifact_prefix="$PWD/build/fuzz/" "$scratch" "$PWD/tests/fuzz/corpus/game_messages" 2>&1 | tail -n 12
