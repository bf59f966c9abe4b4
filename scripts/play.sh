#!/usr/bin/env bash
# Sets up, builds (release) and starts the game. Extra arguments go to bayside.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh play
cmake --preset release >/dev/null
cmake --build --preset release --target bayside -j "${BAYSIDE_JOBS:-$(nproc)}"
exec build/release/app/bayside "$@"
