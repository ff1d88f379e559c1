#!/usr/bin/env bash
# Builds the OBJ reader's fuzz target with clang into the given folder, runs
# the kept regression inputs once each, then fuzzes for a bounded time.
#   run-fuzz.sh <build folder>      ORRELAN_FUZZ_SECONDS overrides the 30 s
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 <build folder>" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$1
seconds=${ORRELAN_FUZZ_SECONDS:-30}
mkdir -p "$out/corpus" "$out/artifacts"

clang=""
for candidate in clang++-14 clang++; do
  if command -v "$candidate" >/dev/null; then clang=$candidate; break; fi
done
[ -n "$clang" ] || { echo "run-fuzz: clang++ not found (scripts/setup.sh test installs it)" >&2; exit 1; }

# The main build uses g++; libFuzzer needs clang, so the target is built here.
"$clang" -std=c++17 -g -O1 -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
  -I "$root/src" \
  "$here/obj_reader_fuzz.cpp" "$root/src/assets/obj_reader.cpp" "$root/src/scene/world_object.cpp" \
  "$root/src/window/window_size.cpp" \
  "$root/src/scene/view_volume.cpp" "$root/src/scene/draw_pass.cpp" \
  "$root/src/assets/texture_registry.cpp" "$root/src/assets/texture_cache.cpp" \
  "$root/src/assets/texture_loader.cpp" "$root/src/assets/image_decode.cpp" "$root/src/assets/image_header.cpp" "$root/src/assets/regular_file.cpp" \
  -lglut -lGLU -lGL -lIL -ljpeg -lpng -ltiff -o "$out/obj_reader_fuzz"

# The GL driver is never loaded here, so the leak check sees only our code.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
unset LD_PRELOAD LSAN_OPTIONS

regressions=("$here"/regressions/*)
if [ -e "${regressions[0]}" ]; then
  echo "== regression inputs =="
  "$out/obj_reader_fuzz" -artifact_prefix="$out/artifacts/" "${regressions[@]}"
fi

echo "== fuzzing for $seconds s =="
# New inputs go to the build folder's corpus; the committed seeds are only read.
"$out/obj_reader_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
  -dict="$here/obj.dict" -artifact_prefix="$out/artifacts/" -print_final_stats=1 \
  "$out/corpus" "$here/corpus"
