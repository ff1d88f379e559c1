#!/usr/bin/env bash
# Installs what is missing, builds both configurations and runs every test
# through CTest on a private display, first plain, then under the sanitizers,
# then the tests of threaded code under ThreadSanitizer, and ends with one
# summary of the passes that names every failed test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build test
jobs=$(nproc)

summary=()
status=0
for config in release sanitize; do
  scripts/build.sh "$config"
  dir=build
  [ "$config" = sanitize ] && dir=build-asan
  failed_log="$dir/Testing/Temporary/LastTestsFailed.log"
  rm -f "$failed_log"
  echo "== Tests ($config) =="
  if scripts/with-display.sh -- ctest --test-dir "$dir" --output-on-failure -j "$jobs"; then
    summary+=("$config: every test passed")
  else
    status=1
    if [ -s "$failed_log" ]; then
      summary+=("$config: $(wc -l <"$failed_log") failed:")
      while IFS= read -r line; do summary+=("  ${line#*:}"); done <"$failed_log"
    else
      summary+=("$config: ctest failed before naming any test")
    fi
  fi
done

# The tests of code with threads of its own, once more under ThreadSanitizer
# (a small build: only their binary).
scripts/build.sh thread
echo "== Tests (thread) =="
for binary in state/state_tests assets/decode_pool_tests assets/full_texture_loader_tests; do
  if scripts/with-display.sh -- "build-tsan/tests/$binary"; then
    summary+=("thread: every test of ${binary#*/} passed")
  else
    status=1
    summary+=("thread: ${binary#*/} failed under ThreadSanitizer (see above)")
  fi
done

echo "== Summary =="
printf '%s\n' "${summary[@]}"
[ $status -eq 0 ] && echo "All tests passed in every configuration." || echo "Some tests FAILED (see above)."
exit $status
