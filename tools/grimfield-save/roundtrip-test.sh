#!/usr/bin/env bash
# The grimfield-save tool end to end over the save file fixtures: `dump` of each file prints
# exactly its .json, `write` of that .json followed by `dump` gives the same values back, and a
# file whose root is not a profile fails with exit status 1 and the load error.
#   roundtrip-test.sh TOOL FIXTURES_DIR
set -uo pipefail
tool=$1
fixtures=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $1"; status=1; }

for json in "$fixtures"/*.gd.json; do
  gd=${json%.json}
  name=$(basename "$gd")
  "$tool" dump "$gd" > "$tmp/dump.json" || fail "dump $name exited $?"
  # The fixtures hold the JSON without a final line break; the tool prints one.
  cmp -s <(cat "$json"; echo) "$tmp/dump.json" || fail "dump $name differs from its .json"
  "$tool" write "$json" "$tmp/$name" || fail "write $name exited $?"
  "$tool" dump "$tmp/$name" > "$tmp/again.json" || fail "dump of the written $name exited $?"
  cmp -s <(cat "$json"; echo) "$tmp/again.json" || fail "write then dump of $name differs from its .json"
done

"$tool" dump "$fixtures/root-not-profile.gd" > "$tmp/out" 2> "$tmp/err"
code=$?
[[ $code -eq 1 ]] || fail "dump root-not-profile.gd exited $code, not 1"
grep -q '^\[LoadData\]: Exception: .*the root object is a SaveData, not a GameData' "$tmp/err" ||
  fail "dump root-not-profile.gd printed: $(cat "$tmp/err")"
[[ $status -eq 0 ]] && echo "grimfield-save round trip: every fixture passed"
exit $status
