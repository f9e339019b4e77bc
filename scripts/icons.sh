#!/usr/bin/env bash
# Draws the icon again into assets/icons (grimfield-<size>.png) with tools/icon; commit the result.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh release grimfield-icon
./build/release/tools/icon/grimfield-icon assets/icons
