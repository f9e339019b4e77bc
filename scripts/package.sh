#!/usr/bin/env bash
# Makes the game's Debian package with CPack.
#   scripts/package.sh                      builds the optimised game, then packs it into
#                                           build/release/grimfield_<version>_<arch>.deb
#   scripts/package.sh BUILD_DIR [OUT_DIR]  packs a build made already (into OUT_DIR)
# Prints the package's path. Install it with: sudo apt install ./grimfield_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -eq 0 ]]; then
  ./scripts/build.sh release grimfield grimfield-save grimfield_man_pages
  build=build/release
else
  build=$1
fi
out=$(realpath -m "${2:-$build}")
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" > "$out/cpack.log" ||
  { cat "$out/cpack.log"; exit 1; }
# CPack's own working folder is of no use once the package is made.
rm -rf "$out/_CPack_Packages" "$out/cpack.log"
ls "$out"/grimfield_*.deb
