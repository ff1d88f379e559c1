#!/usr/bin/env bash
# Installs what is missing, builds, and starts the world in its run folder.
# Extra arguments go to the program: GLUT's own options such as -display,
# then image files and folders, relative ones taken from where it is called.
set -euo pipefail
export ORRELAN_START_FOLDER="$PWD"
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh release >/dev/null
cd build/world
exec ../orrelan-world "$@"
