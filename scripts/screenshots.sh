#!/usr/bin/env bash
# Regenerates the README's level pictures: builds the optimised game and draws each level off
# screen (no display needed), 60 frames in, into docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh release grimfield
mkdir -p docs/screenshots
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for scene in 2_Idle 3_Battle_Sandbox; do
  ./build/release/app/grimfield --scene "$scene" --frames 60 --screenshot "docs/screenshots/$scene.png" \
    --data-dir "$data" > /dev/null
  echo "docs/screenshots/$scene.png"
done
