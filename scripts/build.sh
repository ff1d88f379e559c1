#!/usr/bin/env bash
# Configures and builds one configuration: "release" into build/ (the default),
# "sanitize" (AddressSanitizer + UndefinedBehaviorSanitizer) into build-asan/,
# or "thread" (ThreadSanitizer) into build-tsan/, which builds only the tests
# of code with threads of its own (state_tests: the arrangement's writer;
# decode_pool_tests: the overview decoders; full_texture_loader_tests: the
# full-texture workers).
#   build.sh [release|sanitize|thread] [--program | --package]
# --program builds only the program and its run folder, --package what the
# install and the Debian package hold; otherwise every target, tests and
# benchmarks included.
set -euo pipefail
cd "$(dirname "$0")/.."

config=release
mode=all
for argument in "$@"; do
  case "$argument" in
    release|sanitize|thread) config=$argument ;;
    --program) mode=program ;;
    --package) mode=package ;;
    *) echo "usage: $0 [release|sanitize|thread] [--program | --package]" >&2; exit 2 ;;
  esac
done
jobs=$(nproc)
case "$config" in
  release) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  sanitize) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DORRELAN_SANITIZE=ON) ;;
  thread) dir=build-tsan; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRELAN_TSAN=ON); mode=threads ;;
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
  threads)
    cmake -S . -B "$dir" "${flags[@]}" -DORRELAN_TESTS=ON >/dev/null
    cmake --build "$dir" -j "$jobs" --target state_tests decode_pool_tests full_texture_loader_tests ;;
esac
