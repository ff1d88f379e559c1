#!/usr/bin/env bash
# Configures and builds one configuration: "release" into build/ (the default)
# or "sanitize" (AddressSanitizer + UndefinedBehaviorSanitizer) into build-asan/.
#   build.sh [release|sanitize] [--program | --package]
# --program builds only the program and its run folder, --package what the
# install and the Debian package hold; otherwise every target, tests and
# benchmarks included.
set -euo pipefail
cd "$(dirname "$0")/.."

config=release
mode=all
for argument in "$@"; do
  case "$argument" in
    release|sanitize) config=$argument ;;
    --program) mode=program ;;
    --package) mode=package ;;
    *) echo "usage: $0 [release|sanitize] [--program | --package]" >&2; exit 2 ;;
  esac
done
jobs=$(nproc)
case "$config" in
  release) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  sanitize) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DORRELAN_SANITIZE=ON) ;;
esac

case "$mode" in
  program)
    cmake -S . -B "$dir" "${flags[@]}" >/dev/null
    cmake --build "$dir" -j "$jobs" --target orrelan-world world-data ;;
  package)
    cmake -S . -B "$dir" "${flags[@]}" -DORRELAN_TESTS=OFF >/dev/null
    cmake --build "$dir" -j "$jobs" ;;
  all)
    cmake -S . -B "$dir" "${flags[@]}" -DORRELAN_TESTS=ON >/dev/null
    cmake --build "$dir" -j "$jobs" ;;
esac
