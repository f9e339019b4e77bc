#!/usr/bin/env bash
# Builds the optimised benchmarks and runs them; arguments go to Google Benchmark
# (e.g. --benchmark_filter=Post).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh release grimfield_bench
exec ./build/release/bench/grimfield_bench "$@"
