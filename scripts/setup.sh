#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing,
# so a second run costs a few dpkg queries and nothing else.
set -euo pipefail

packages=(
  build-essential
  cmake
  ninja-build
  pkg-config
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libglm-dev
  nlohmann-json3-dev
  libspdlog-dev
  libfmt-dev
  libbullet-dev
  librecast-dev
  libsdl2-dev
  libepoxy-dev
  libgl-dev
  libegl-dev
  libgl1-mesa-dri
  libopenal-dev
  libsndfile1-dev
  libimgui-dev
  libstb-dev
  libcurl4-openssl-dev
  fonts-noto-cjk
  fonts-dejavu-core
  clang
  xvfb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
