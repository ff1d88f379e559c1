#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and makes the
# Debian package from it: build/orrelan-world_<version>_<arch>.deb, with its
# Depends worked out from the program's libraries.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build package
scripts/build.sh release --package >/dev/null
rm -f build/orrelan-world_*.deb
(cd build && cpack -G DEB >cpack.log 2>&1) || { cat build/cpack.log >&2; exit 1; }
ls build/orrelan-world_*.deb
