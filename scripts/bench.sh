#!/usr/bin/env bash
# Builds the optimised benchmarks and runs them; arguments go to Google Benchmark
# (e.g. --benchmark_filter=Post).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release > /dev/null
cmake --build --preset release --target grimfield_bench -j "$(nproc)"
exec ./build/release/bench/grimfield_bench "$@"
