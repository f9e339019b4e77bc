#!/usr/bin/env bash
# Makes the sound effects and music loops again into assets/Sounds and assets/tracks with
# tools/sounds (grimfield-sounds), checks them, and updates the shipped-data manifest; commit the
# result. The generator is plain C++ over libsndfile: nothing else is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh release grimfield-sounds
./build/release/tools/sounds/grimfield-sounds assets
./build/release/tools/sounds/grimfield-sounds --check assets
./scripts/manifest.sh
