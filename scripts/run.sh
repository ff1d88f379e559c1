#!/usr/bin/env bash
# Installs what building and running need, builds the program and its run
# folder (showing the build's progress), and starts the world there.
# Extra arguments go to the program: GLUT's own options such as -display,
# then image files and folders, relative ones taken from where it is called.
set -euo pipefail
export ORRELAN_START_FOLDER="$PWD"
cd "$(dirname "$0")/.."

scripts/setup.sh build
scripts/build.sh release --program
cd build/world
exec ../orrelan-world "$@"
