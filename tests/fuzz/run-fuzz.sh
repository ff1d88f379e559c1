#!/usr/bin/env bash
# Builds one of the fuzz targets with clang into the given folder, runs its
# kept regression inputs once each, then fuzzes for a bounded time.
#   run-fuzz.sh <build folder> [obj|state]    ORRELAN_FUZZ_SECONDS overrides the 30 s
#   obj:   the OBJ reader and its tokenizer (the default)
#   state: the reader of the kept arrangement's state file
set -euo pipefail

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 <build folder> [obj|state]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$1
target=${2:-obj}
seconds=${ORRELAN_FUZZ_SECONDS:-30}

case "$target" in
  obj)
    name=obj_reader_fuzz
    sources=("$here/obj_reader_fuzz.cpp" "$root/src/assets/obj_reader.cpp" "$root/src/scene/world_object.cpp"
             "$root/src/window/window_size.cpp" "$root/src/scene/view_volume.cpp" "$root/src/scene/draw_pass.cpp"
             "$root/src/assets/texture_registry.cpp" "$root/src/assets/texture_cache.cpp" "$root/src/assets/detail_loader.cpp"
             "$root/src/assets/texture_loader.cpp" "$root/src/assets/image_decode.cpp" "$root/src/assets/image_header.cpp"
             "$root/src/assets/regular_file.cpp" "$root/src/assets/jpeg_errors.cpp"
             "$root/src/assets/mipmap_build.cpp")
    for decoder in bmp_decode tiff_gif_decode decoded_pixels devil_decode file_decode heif_decode jpeg_decode pdf_decode png_decode pnm_decode \
                   webp_decode whole_file; do
      sources+=("$root/src/assets/$decoder.cpp")
    done
    libraries=(-lglut -lGLU -lGL -lIL -ljpeg -lpng -ltiff $(pkg-config --cflags --libs libexif libwebp libheif poppler-cpp)
               -lnetpbm -lgif -pthread)
    seeds=$here/corpus; regressions_dir=$here/regressions; dict=$here/obj.dict; max_len=4096 ;;
  state)
    name=state_reader_fuzz
    sources=("$here/state_reader_fuzz.cpp" "$root/src/state/arrangement.cpp" "$root/src/state/arrangement_json.cpp")
    libraries=()
    seeds=$here/state-corpus; regressions_dir=$here/state-regressions; dict=$here/state.dict; max_len=16384 ;;
  *) echo "run-fuzz: unknown target $target (obj or state)" >&2; exit 2 ;;
esac
mkdir -p "$out/corpus" "$out/artifacts"

clang=""
for candidate in clang++-14 clang++; do
  if command -v "$candidate" >/dev/null; then clang=$candidate; break; fi
done
[ -n "$clang" ] || { echo "run-fuzz: clang++ not found (scripts/setup.sh test installs it)" >&2; exit 1; }

# The main build uses g++; libFuzzer needs clang, so the target is built here.
"$clang" -std=c++17 -g -O1 -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
  -I "$root/src" "${sources[@]}" "${libraries[@]}" -o "$out/$name"

# The GL driver is never loaded here, so the leak check sees only our code.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
unset LD_PRELOAD LSAN_OPTIONS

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
