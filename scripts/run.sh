#!/usr/bin/env bash
# Installs what building and running need, builds the program and its run
# folder (showing the build's progress), and starts the world there.
# Extra arguments go to the program (GLUT's own options such as -display).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build
scripts/build.sh release --program
cd build/world
exec ../orrelan-world "$@"
