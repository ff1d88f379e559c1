#!/usr/bin/env bash
# Installs what is missing, builds, and starts the world in its run folder.
# Extra arguments go to the program (GLUT's own options such as -display).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh release >/dev/null
cd build/world
exec ../orrelan-world "$@"
