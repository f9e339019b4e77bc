#!/usr/bin/env bash
# Checks the module boundaries of the tree at ROOT (default: this repository):
#   engine: engine/core includes no other engine module; nothing outside a module includes its
#     internal/ headers; third-party headers of the wrapped libraries appear only in engine .cpp
#     files or internal/ headers; the engine includes nothing of the game or the app.
#   game: every game/ folder is a room of game/rooms.txt; the table's arrows go in no circle;
#     a room includes only itself and the rooms its line lists; a room's internal/ headers are
#     its own; the game includes nothing of the app, the tests or the benchmarks.
# Prints each breach and exits 1 when there is one.
#   check-boundaries.sh [ROOT]
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2
status=0
breach() { echo "boundary: $1"; status=1; }
# Only the folders this tree has.
present() { for d in "$@"; do [[ -d $d ]] && echo "$d"; done; }

thirdParty='#include [<"](SDL|recastnavigation/|btBullet|Bullet|BulletCollision|BulletDynamics|LinearMath|Detour|Recast|DetourCrowd|AL/|sndfile|epoxy/|GL/|imgui|curl/|stb_)'
sources=(--include='*.h' --include='*.cpp')

# ---- engine ---------------------------------------------------------------------------------

if [[ -d engine/core ]]; then
  while IFS= read -r line; do breach "engine/core reaches another module: $line"; done < <(
    grep -rnE '#include "engine/' engine/core "${sources[@]}" | grep -vE '#include "engine/core/')
fi

while IFS= read -r line; do
  file=${line%%:*}
  module=$(echo "$file" | cut -d/ -f1-2)
  inc=$(echo "$line" | sed -E 's/.*#include "([^"]+)".*/\1/')
  incModule=$(echo "$inc" | cut -d/ -f1-2)
  [[ "$module" == "$incModule" ]] || breach "$file includes the internals of $incModule: $inc"
done < <(grep -rnE '#include "engine/[a-z]+/internal/' $(present engine game app bench) "${sources[@]}" /dev/null)

while IFS= read -r line; do breach "third-party header outside its engine module: $line"; done < <(
  grep -rnE "$thirdParty" $(present game app bench) "${sources[@]}" /dev/null)

if [[ -d engine ]]; then
  while IFS= read -r line; do breach "third-party header in a public engine header: $line"; done < <(
    grep -rnE "$thirdParty" engine --include='*.h' | grep -v '/internal/')
  while IFS= read -r line; do breach "the engine reaches the game or the app: $line"; done < <(
    grep -rnE '#include "(game|app)/' engine "${sources[@]}")
fi

# ---- game rooms -----------------------------------------------------------------------------

if [[ -d game ]]; then
  table=game/rooms.txt
  if [[ ! -f $table ]]; then
    breach "$table is missing: every game folder needs its line there"
  else
    # "room: used used ..." without comments, one room a line.
    arrows=$(sed -E 's/#.*//' "$table" | awk -F: 'NF >= 2 && $1 ~ /^[ \t]*[a-z]+[ \t]*$/ {
      gsub(/[ \t]/, "", $1); printf "%s:", $1; n = split($2, u, /[ \t]+/)
      for (i = 1; i <= n; i++) if (u[i] != "") printf " %s", u[i]; printf "\n" }')
    rooms=$(echo "$arrows" | cut -d: -f1)
    declare -A allowed=()
    while IFS=: read -r room uses; do
      [[ -n $room ]] || continue
      [[ -z ${allowed[$room]+x} ]] || breach "$table lists $room twice"
      allowed[$room]=" $room$uses "
      for used in $uses; do
        grep -qx "$used" <<<"$rooms" || breach "$table: $room uses $used, which is no room"
      done
    done <<<"$arrows"

    # tsort names a loop when the arrows go round in a circle.
    loop=$(while IFS=: read -r room uses; do
             echo "$room $room"
             for used in $uses; do echo "$used $room"; done
           done <<<"$arrows" | tsort 2>&1 >/dev/null | grep -v 'input contains a loop' | sed 's/^tsort: //' | tr '\n' ' ')
    [[ -z $loop ]] || breach "$table goes in a circle through: $loop"

    for dir in game/*/; do
      room=$(basename "$dir")
      [[ -n ${allowed[$room]+x} ]] || breach "game/$room/ is not a room of $table"
    done

    while IFS= read -r line; do
      file=${line%%:*}
      room=$(echo "$file" | cut -d/ -f2)
      inc=$(echo "$line" | sed -E 's/.*#include "([^"]+)".*/\1/')
      used=$(echo "$inc" | cut -d/ -f2)
      [[ -n ${allowed[$room]+x} ]] || continue  # reported above
      [[ ${allowed[$room]} == *" $used "* ]] ||
        breach "$(echo "$line" | cut -d: -f1-2) includes $inc, but $room may not use $used ($table)"
    done < <(grep -rnE '#include "game/[a-z]+/' game "${sources[@]}")
  fi

  while IFS= read -r line; do
    file=${line%%:*}
    inc=$(echo "$line" | sed -E 's/.*#include "([^"]+)".*/\1/')
    [[ $(echo "$file" | cut -d/ -f1-2) == $(echo "$inc" | cut -d/ -f1-2) ]] ||
      breach "$file includes the internals of $(echo "$inc" | cut -d/ -f1-2): $inc"
  done < <(grep -rnE '#include "game/[a-z]+/internal/' $(present game app bench) "${sources[@]}" /dev/null)

  while IFS= read -r line; do breach "the game reaches the app, the tests or the benchmarks: $line"; done < <(
    grep -rnE '#include "(app|tests|bench|tools)/' game "${sources[@]}")
fi

exit $status
