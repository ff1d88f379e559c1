#!/usr/bin/env bash
# Installs what building, running and testing need from Debian's packages.
# Does nothing when everything is already there; runs apt-get update only
# when something is missing, and sudo only when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  freeglut3-dev libglu1-mesa-dev libgl-dev libdevil-dev nlohmann-json3-dev
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fluxbox icewm i3-wm jwm awesome twm
  xvfb xauth openbox x11-utils libx11-dev libxtst-dev
  dpkg-dev scdoc man-db lintian appstream desktop-file-utils
  gnuplot-nox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
