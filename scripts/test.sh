#!/usr/bin/env bash
# Sets up, builds (debug with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test.
# The tree is also compiled with clang (build only, no tests) so that it stays portable,
# and each benchmark program of that build runs once on its small sizes, so that none rots.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
cmake --preset debug >/dev/null
jobs="${BAYSIDE_JOBS:-$(nproc)}"
cmake --build --preset debug -j "$jobs"
cmake --preset clang >/dev/null
cmake --build --preset clang -j "$jobs"
ctest --preset debug
ctest --test-dir build/clang/bench -j "$jobs" --output-on-failure
