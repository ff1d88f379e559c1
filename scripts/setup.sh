#!/usr/bin/env bash
# Installs from Debian's packages what the named kinds of work need:
#   setup.sh [build] [test] [package] [bench]     (build when none is named)
# build: compile and run the program; test: the whole test suite (window
# managers, XTest, sanitizer and fuzzing toolchains, the package's checkers);
# package: the Debian package; bench: the benchmarks and their plot.
# Does nothing when everything is already there; runs apt-get update only
# when something is missing, and sudo only when not root.
set -euo pipefail

build_packages=(
  build-essential cmake pkg-config
  freeglut3-dev libglu1-mesa-dev libgl-dev libdevil-dev libjpeg-dev libpng-dev libtiff-dev libx11-dev nlohmann-json3-dev
  libfreetype-dev libfontconfig-dev libglib2.0-dev shared-mime-info fonts-dejavu-core fonts-noto-cjk
  libexif-dev libwebp-dev libheif-dev libpoppler-cpp-dev libnetpbm-dev libgif-dev
)
package_packages=(dpkg-dev scdoc man-db lintian appstream desktop-file-utils)
test_packages=(
  libgtest-dev libxtst-dev
  imagemagick webp libheif-examples poppler-utils libimage-exiftool-perl
  clang libclang-rt-14-dev
  xvfb xauth x11-utils x11-xkb-utils xkb-data xdg-utils
  openbox fluxbox icewm i3-wm jwm awesome twm
  "${package_packages[@]}"
)
bench_packages=("${test_packages[@]}" gnuplot-nox)

[ $# -gt 0 ] || set -- build
packages=("${build_packages[@]}")
for kind in "$@"; do
  case "$kind" in
    build) ;;
    test) packages+=("${test_packages[@]}") ;;
    package) packages+=("${package_packages[@]}") ;;
    bench) packages+=("${bench_packages[@]}") ;;
    *) echo "usage: $0 [build] [test] [package] [bench]" >&2; exit 2 ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
