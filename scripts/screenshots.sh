#!/usr/bin/env bash
# Regenerates the README's pictures: builds the optimised game and draws each level off screen
# (no display needed) into docs/screenshots/: the home area 60 frames in and the jeep driven up
# its road (the scripted run's timeline tests/fixtures/timelines/drive-the-car.json), the battle with the
# rifle firing at the ground (the timeline docs/screenshots/battle-firing.json), both at the
# default quality (High: sun shadows), the item menu open on its Tools tab (the first 60 frames
# of the scripted run tests/fixtures/timelines/item-menu-touch.json), twenty allies fighting
# twenty zombies (the scripted test's timeline, 1,700 frames in), the renderer benchmark's
# horde of 200 figures, and the screens (home, in play, pause, a win at 1280x720; continue and a
# loss at 1024x768).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh release grimfield
./scripts/build.sh release grimfield-horde
./scripts/build.sh release grimfield-screens
mkdir -p docs/screenshots
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# Start-up without the app-open ad's wait; a battle is in play about 170 frames in, the home
# area about 110 frames in (timelines count from there), and the timelines' battles are sandboxes.
quick="--config tests/fixtures/config/quick-start.json"
./build/release/app/grimfield $quick --scene 2_Idle --frames 170 --screenshot docs/screenshots/2_Idle.png \
  --data-dir "$data" > /dev/null
echo docs/screenshots/2_Idle.png
./build/release/app/grimfield $quick --scene 2_Idle --frames 340 --input tests/fixtures/timelines/drive-the-car.json \
  --screenshot docs/screenshots/2_Idle_driving.png --data-dir "$data" > /dev/null
echo docs/screenshots/2_Idle_driving.png
./build/release/app/grimfield $quick --wave 0 --scene 3_Battle_Sandbox --frames 295 --touch --input docs/screenshots/battle-firing.json \
  --screenshot docs/screenshots/3_Battle_Sandbox.png --data-dir "$data" > /dev/null
echo docs/screenshots/3_Battle_Sandbox.png
./build/release/app/grimfield $quick --wave 0 --frames 1870 --input tests/fixtures/timelines/allies-and-zombies.json \
  --item ally_soldier --item enemy_walker@770 --screenshot docs/screenshots/figures.png --data-dir "$data" > /dev/null
echo docs/screenshots/figures.png
./build/release/app/grimfield $quick --wave 0 --frames 230 --touch --input tests/fixtures/timelines/item-menu-touch.json \
  --screenshot docs/screenshots/item-menu.png --data-dir "$data" > /dev/null
echo docs/screenshots/item-menu.png
./build/release/bench/grimfield-horde --figures 200 docs/screenshots/horde-200.png
screens=./build/release/tools/screens/grimfield-screens
for s in main hud pause win; do
  SDL_VIDEODRIVER=offscreen "$screens" --screen "$s" --size 1280x720 docs/screenshots/screen-$s.png
done
for s in continue lose; do
  SDL_VIDEODRIVER=offscreen "$screens" --screen "$s" --size 1024x768 docs/screenshots/screen-$s-4x3.png
done
