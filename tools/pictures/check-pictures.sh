#!/usr/bin/env bash
# The committed pictures (and the contact sheet) are exactly what the picture tool draws now.
#   check-pictures.sh TOOL ASSETS_DIR SHEET
set -uo pipefail
tool=$1 assets=$2 sheet=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$tool" "$assets" "$out/assets" --sheet "$out/sheet.png" > /dev/null || { echo "FAIL: $tool exited $?"; exit 1; }
status=0
while IFS= read -r f; do
  rel=${f#"$out/assets/"}
  cmp -s "$f" "$assets/$rel" || { echo "FAIL: $assets/$rel differs from the drawing"; status=1; }
done < <(find "$out/assets" -name '*.png' | sort)
# Nothing in the tool's folders that it no longer draws.
for dir in $(cd "$out/assets" && ls); do
  while IFS= read -r f; do
    rel=${f#"$assets/"}
    [[ -f "$out/assets/$rel" ]] || { echo "FAIL: $f is not drawn by the tool"; status=1; }
  done < <(find "$assets/$dir" -name '*.png' | sort)
done
cmp -s "$out/sheet.png" "$sheet" || { echo "FAIL: $sheet differs from the drawing"; status=1; }
[[ $status -eq 0 ]] && echo "pictures: $(find "$out/assets" -name '*.png' | wc -l) pictures and the sheet match" ||
  echo "run scripts/pictures.sh and commit assets/ and docs/pictures.png"
exit $status
