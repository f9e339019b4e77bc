#!/usr/bin/env bash
# Builds the optimised game and runs it; arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh release grimfield
exec ./build/release/app/grimfield "$@"
