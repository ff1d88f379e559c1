#!/usr/bin/env bash
# Builds one of the fuzz targets with clang into the given folder, runs its
# kept regression inputs once each, then fuzzes for a bounded time.
#   run-fuzz.sh <build folder> [obj|state|build]    ORRELAN_FUZZ_SECONDS overrides the 30 s
#   obj:   the OBJ reader and its tokenizer (the default)
#   state: the reader of the kept arrangement's state file
#   build: only build both targets
# The targets link the whole library (tests/fuzz/targets.cmake), built with clang
# in <build folder>/build, or in ORRELAN_FUZZ_BUILD when that names a folder
# that several runs share.
set -euo pipefail

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 <build folder> [obj|state|build]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$1
target=${2:-obj}
seconds=${ORRELAN_FUZZ_SECONDS:-30}

case "$target" in
  obj)
    name=obj_reader_fuzz
    seeds=$here/corpus; regressions_dir=$here/regressions; dict=$here/obj.dict; max_len=4096 ;;
  state)
    name=state_reader_fuzz
    seeds=$here/state-corpus; regressions_dir=$here/state-regressions; dict=$here/state.dict; max_len=16384 ;;
  build) name="" ;;
  *) echo "run-fuzz: unknown target $target (obj, state or build)" >&2; exit 2 ;;
esac
mkdir -p "$out/corpus" "$out/artifacts"
# Nothing of the sanitized test run's set-up belongs in the compilers or the targets.
unset LD_PRELOAD LSAN_OPTIONS ASAN_OPTIONS UBSAN_OPTIONS
# Runs sharing one build folder take turns building it.
build_lock=()
[ -n "${ORRELAN_FUZZ_BUILD:-}" ] && build_lock=(flock "${ORRELAN_FUZZ_BUILD}.lock")

clang=""
for candidate in clang++-14 clang++; do
  if command -v "$candidate" >/dev/null; then clang=$candidate; break; fi
done
[ -n "$clang" ] || { echo "run-fuzz: clang++ not found (scripts/setup.sh test installs it)" >&2; exit 1; }

# The main build uses g++; libFuzzer needs clang, so the library and the
# targets are configured here with clang, in a build folder of their own that
# later runs only bring up to date.
build=${ORRELAN_FUZZ_BUILD:-$out/build}
if ! "${build_lock[@]}" cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$clang" -DCMAKE_C_COMPILER="${clang/++/}" \
     -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
     -DORRELAN_FUZZ=ON -DORRELAN_TESTS=OFF >"$out/configure.log" 2>&1; then
  cat "$out/configure.log" >&2
  exit 1
fi
"${build_lock[@]}" cmake --build "$build" -j "$(nproc)" --target obj_reader_fuzz state_reader_fuzz
[ -n "$name" ] || exit 0
cp "$build/$name" "$out/$name"

# The GL driver is never loaded here, so the leak check sees only our code.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

regressions=("$regressions_dir"/*)
if [ -e "${regressions[0]}" ]; then
  echo "== regression inputs =="
  "$out/$name" -artifact_prefix="$out/artifacts/" "${regressions[@]}"
fi

echo "== fuzzing for $seconds s =="
# New inputs go to the build folder's corpus; the committed seeds are only read.
"$out/$name" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" \
  -dict="$dict" -artifact_prefix="$out/artifacts/" -print_final_stats=1 \
  "$out/corpus" "$seeds"
