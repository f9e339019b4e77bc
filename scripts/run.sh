#!/usr/bin/env bash
# Builds the optimised game and the save file tool, and runs the game; arguments go to the game
# (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh release grimfield grimfield-save
exec ./build/release/app/grimfield "$@"
