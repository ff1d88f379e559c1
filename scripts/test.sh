#!/usr/bin/env bash
# Installs what is missing, builds both configurations and runs every test
# through CTest on a private display, first plain, then under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
jobs=$(nproc)

status=0
for config in release sanitize; do
  scripts/build.sh "$config"
  dir=build
  [ "$config" = sanitize ] && dir=build-asan
  echo "== Tests ($config) =="
  scripts/with-display.sh -- ctest --test-dir "$dir" --output-on-failure -j "$jobs" || status=1
done
exit $status
