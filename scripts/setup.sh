#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing,
# so a second run costs a few dpkg queries and nothing else. When another package manager run
# holds apt's or dpkg's lock, it waits for it (at most GRIMFIELD_APT_WAIT seconds, default 600).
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
  xdotool
  dpkg-dev
  file
  desktop-file-utils
  appstream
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

wait_limit=${GRIMFIELD_APT_WAIT:-600}
poll=${GRIMFIELD_APT_POLL:-5}
waited_since=""
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
# Runs an apt command; while another run holds the lock, says so once and tries again.
apt_run() {
  local status
  while true; do
    status=0
    $sudo "$@" 2> "$errors" || status=$?
    if [[ $status -eq 0 ]] || ! grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' "$errors"; then
      cat "$errors" >&2
      return $status
    fi
    if [[ -z $waited_since ]]; then
      waited_since=$SECONDS
      echo "setup: another package manager run holds the lock; waiting for it to finish (at most ${wait_limit} s)"
    fi
    if (( SECONDS - waited_since >= wait_limit )); then
      cat "$errors" >&2
      echo "setup: the package manager lock was still held after ${wait_limit} s; giving up" >&2
      return $status
    fi
    sleep "$poll"
  done
}

apt_run apt-get update -qq
apt_run apt-get install -y -qq --no-install-recommends "${missing[@]}"
