#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed game from another folder,
# with GRIMFIELD_ASSETS unset, so it can only find the data it was installed with.
#   installed-run.sh BUILD_DIR play      the headless player plays a battle and quits, exit 0;
#                                        --version works
#   installed-run.sh BUILD_DIR no-data   without the data, or with part of it, the game says what
#                                        it lacks and exits 1
set -uo pipefail
build=$1 mode=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" || { cat "$tmp/install.log"; echo "FAIL: install"; exit 1; }
mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere"
unset GRIMFIELD_ASSETS
status=0
fail() { echo "FAIL: $1"; status=1; }
game=$prefix/bin/grimfield

case $mode in
play)
  "$game" --headless --plan home --frames 3000 --data-dir "$tmp/data" > "$tmp/out" 2>&1
  code=$?
  [[ $code -eq 0 ]] || fail "the installed game exited $code"
  grep -q '\[HeadlessPlayer\] battle 1 (home) played' "$tmp/out" || fail "no battle played in 3000 frames"
  ! grep -E '\[error\]|\[Resources\] Not found' "$tmp/out" || fail "errors or missing data in the log"
  for tool in grimfield grimfield-save; do
    "$prefix/bin/$tool" --version | grep -qE "^$tool [0-9]+\.[0-9]+\.[0-9]+ \((commit [0-9a-f]{12}( with local changes)?|built outside a git checkout)\)$" ||
      fail "$tool --version printed: $("$prefix/bin/$tool" --version)"
  done
  [[ $status -eq 0 ]] && echo "ok: the installed game played a battle from $PWD"
  ;;
no-data)
  # Part of the data: one file gone, one emptied.
  cp -r "$prefix/share/grimfield" "$tmp/partial"
  rm "$tmp/partial/levels/2_Idle.json"
  : > "$tmp/partial/config.json"
  GRIMFIELD_ASSETS=$tmp/partial "$game" --headless --frames 10 --data-dir "$tmp/data" > "$tmp/out" 2> "$tmp/err"
  code=$?
  [[ $code -eq 1 ]] || fail "with part of the data the game exited $code, not 1"
  grep -qF "grimfield: the game data in $tmp/partial is incomplete (2 of " "$tmp/err" || fail "no incomplete-data message: $(cat "$tmp/err")"
  grep -qxF "  missing: levels/2_Idle.json" "$tmp/err" || fail "the missing file is not named"
  grep -qxF "  empty: config.json" "$tmp/err" || fail "the empty file is not named"
  ! grep -q 'HeadlessPlayer\|GameData' "$tmp/out" || fail "the game started anyway"

  # No data at all: every place looked in is named, the source tree not among them.
  rm -rf "$prefix/share/grimfield"
  "$game" --headless --frames 10 --data-dir "$tmp/data" > "$tmp/out" 2> "$tmp/err"
  code=$?
  [[ $code -eq 1 ]] || fail "without data the game exited $code, not 1"
  expected="grimfield: no game data found (a folder holding manifest.json); looked in:
  \$GRIMFIELD_ASSETS: not set
  beside the program: $prefix/share/grimfield
Set GRIMFIELD_ASSETS to the game's data folder, or install the game again."
  [[ "$(cat "$tmp/err")" == "$expected" ]] || fail "the message was:
$(cat "$tmp/err")
expected:
$expected"
  [[ $status -eq 0 ]] && echo "ok: missing and partial data refused with exit 1"
  ;;
*) echo "unknown mode $mode"; exit 2 ;;
esac
exit $status
