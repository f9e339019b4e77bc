#!/usr/bin/env bash
# Builds the optimised game and runs it; arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release > /dev/null
cmake --build --preset release --target grimfield -j "$(nproc)"
exec ./build/release/app/grimfield "$@"
