#!/usr/bin/env bash
# Writes assets/manifest.json: every file the game ships (the README aside), which the game
# checks at start-up. Run it after adding or removing a file under assets/; the
# ShippedData.ManifestListsEveryShippedFile test fails until then.
set -euo pipefail
cd "$(dirname "$0")/../assets"
{
  echo '{'
  echo '  "files": ['
  find . -type f ! -name README.md ! -name manifest.json | sed 's|^\./||' | LC_ALL=C sort |
    sed 's/.*/    "&"/' | sed '$!s/$/,/'
  echo '  ]'
  echo '}'
} > manifest.json
echo "assets/manifest.json: $(grep -c '^    "' manifest.json) files"
