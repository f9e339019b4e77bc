#!/usr/bin/env bash
# The committed icon pictures are exactly what the icon tool draws now.
#   check-icons.sh TOOL ICONS_DIR
set -uo pipefail
tool=$1 icons=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$tool" "$out" > /dev/null || { echo "FAIL: $tool exited $?"; exit 1; }
status=0
for f in "$out"/*.png; do
  name=$(basename "$f")
  cmp -s "$f" "$icons/$name" || { echo "FAIL: $icons/$name differs from the drawing"; status=1; }
done
for f in "$icons"/*.png; do
  [[ -f "$out/$(basename "$f")" ]] || { echo "FAIL: $f is not drawn by the tool"; status=1; }
done
[[ $status -eq 0 ]] && echo "icons: $(ls "$out" | wc -l) pictures match" || echo "run scripts/icons.sh and commit assets/icons"
exit $status
