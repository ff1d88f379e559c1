#!/usr/bin/env bash
# The text module's tests under ThreadSanitizer: the font set serves the GL
# thread and the decoding worker at once, so its lock is checked for real.
# AddressSanitizer and ThreadSanitizer cannot share a build; this one is built
# here, apart from both configurations.
#   run-tsan.sh <output folder>
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <output folder>" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$1
mkdir -p "$out"
# shellcheck disable=SC2046
g++ -std=c++17 -g -O1 -Wall -Wextra -fsanitize=thread -I "$root/src" \
  "$here/text_layout_test.cpp" "$root/src/text/text_layout.cpp" "$root/src/text/font_set.cpp" \
  $(pkg-config --cflags --libs freetype2 fontconfig glib-2.0) -lgtest -lgtest_main -pthread -o "$out/text_tsan"
TSAN_OPTIONS=halt_on_error=1:exitcode=66 "$out/text_tsan"
