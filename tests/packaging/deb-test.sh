#!/usr/bin/env bash
# Makes the Debian package of a build (scripts/package.sh) and checks what it holds: the two
# programs, the data with its manifest, the desktop entry, the icons, the AppStream entry and
# the manual pages in place; dependencies from the libraries the programs link plus what they
# open at run time; the desktop entry and the AppStream entry valid.
#   deb-test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1 build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $1"; status=1; }
id=org.grimfield.Grimfield

deb=$("$src/scripts/package.sh" "$build" "$tmp/out") || { echo "FAIL: scripts/package.sh"; exit 1; }
[[ -f "$deb" && $(basename "$deb") == grimfield_*.deb ]] || { echo "FAIL: no package made ($deb)"; exit 1; }
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' > "$tmp/contents"

expect=(/usr/bin/grimfield /usr/bin/grimfield-save
        /usr/share/grimfield/manifest.json
        /usr/share/applications/$id.desktop
        /usr/share/metainfo/$id.metainfo.xml
        /usr/share/man/man6/grimfield.6.gz /usr/share/man/man1/grimfield-save.1.gz)
for size in 16 24 32 48 64 128 256; do expect+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done
# Every file the game checks for at start-up.
while read -r f; do expect+=("/usr/share/grimfield/$f"); done < <(sed -n 's/^ *"\([^"]*\)",\{0,1\}$/\1/p' "$src/assets/manifest.json")
for path in "${expect[@]}"; do grep -qxF "$path" "$tmp/contents" || fail "$path is not in the package"; done
grep -q '^/usr/share/grimfield/README.md$' "$tmp/contents" && fail "the developers' README is packaged"

depends=$(dpkg-deb -f "$deb" Depends)
for dep in libsdl2-2.0-0 libopenal1 libbullet libcurl4 libc6 libgl1-mesa-dri fonts-dejavu-core fonts-noto-cjk; do
  [[ ",$depends" == *[\ ,]$dep* ]] || fail "Depends lacks $dep: $depends"
done

dpkg-deb -x "$deb" "$tmp/root"
desktop-file-validate "$tmp/root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$tmp/root/usr/share/metainfo/$id.metainfo.xml" > "$tmp/as.log" ||
  { cat "$tmp/as.log"; fail "appstreamcli validate"; }
grep -qx "Exec=grimfield" "$tmp/root/usr/share/applications/$id.desktop" || fail "the desktop entry does not run grimfield"
# The newest release in the AppStream entry is the version the programs report.
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" "$tmp/root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream entry has no release $version"
zcat "$tmp/root/usr/share/man/man6/grimfield.6.gz" | grep -q '^\.TH GRIMFIELD 6 .*"Grimfield '"$version"'"' ||
  fail "grimfield.6 is not the manual page of $version"
"$tmp/root/usr/bin/grimfield-save" --version | grep -q "^grimfield-save $version " || fail "grimfield-save --version"

[[ $status -eq 0 ]] && echo "ok: $(basename "$deb"), $(wc -l < "$tmp/contents") entries; Depends: $depends"
exit $status
