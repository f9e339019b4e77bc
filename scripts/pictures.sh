#!/usr/bin/env bash
# Draws the shipped pictures again with tools/pictures: the nextbot faces (assets/figures/faces),
# the item thumbnails (assets/UI/Items), the weapon icons and pickups (assets/UI/Weapons,
# assets/UI/Pickups) from assets/figures/looks.json, and the contact sheet docs/pictures.png.
# Commit the result; then scripts/manifest.sh when a file was added or removed.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh release grimfield-pictures
./build/release/tools/pictures/grimfield-pictures assets assets --sheet docs/pictures.png
