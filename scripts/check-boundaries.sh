#!/usr/bin/env bash
# Checks the module boundaries: engine/core includes no other engine module; nothing outside a
# module includes its internal/ headers; third-party headers of the wrapped libraries appear only
# in engine .cpp files or internal/ headers. Prints each breach and exits 1 when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
breach() { echo "boundary: $1"; status=1; }

thirdParty='#include [<"](SDL|recastnavigation/|btBullet|Bullet|BulletCollision|BulletDynamics|LinearMath|Detour|Recast|DetourCrowd|AL/|sndfile|epoxy/|GL/|imgui|curl/|stb_)'

while IFS= read -r line; do breach "engine/core reaches another module: $line"; done < <(
  grep -rnE '#include "engine/' engine/core --include='*.h' --include='*.cpp' | grep -vE '#include "engine/core/')

while IFS= read -r line; do
  file=${line%%:*}
  module=$(echo "$file" | cut -d/ -f1-2)
  inc=$(echo "$line" | sed -E 's/.*#include "([^"]+)".*/\1/')
  incModule=$(echo "$inc" | cut -d/ -f1-2)
  [[ "$module" == "$incModule" ]] || breach "$file includes the internals of $incModule: $inc"
done < <(grep -rnE '#include "engine/[a-z]+/internal/' engine game app bench --include='*.h' --include='*.cpp')

while IFS= read -r line; do breach "third-party header outside its engine module: $line"; done < <(
  grep -rnE "$thirdParty" game app bench --include='*.h' --include='*.cpp')

while IFS= read -r line; do breach "third-party header in a public engine header: $line"; done < <(
  grep -rnE "$thirdParty" engine --include='*.h' | grep -v '/internal/')

exit $status
