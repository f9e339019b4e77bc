#!/usr/bin/env bash
# Installs what is missing, configures a preset and builds it: build.sh PRESET [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: build.sh debug|release [target...]}
./scripts/setup.sh
cmake --preset "$preset" > /dev/null
shift
cmake --build --preset "$preset" ${1:+--target "$@"} -j "$(nproc)"
