#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs every
# benchmark on private displays: each group in a fresh process, then the
# click-to-screen latency against the real program.
#   scripts/bench.sh [--repetitions N] [group...]
# groups: startup frames memory memory-textures memory-objects memory-cycles picking pacing latency
#         collections scale sky scale-parts (the last only when named)
# The scale group also draws bench/frames_at_scale.png (gnuplot) from its figures. The sky group
# runs at 1920x1080. The latency group runs the program beside a build of commit 64d8fef (frames
# drawn at 60 Hz at rest), made once in a git worktree outside this tree ($ORRELAN_BASELINE,
# /tmp/orrelan-baseline-64d8fef by default).
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=9
groups=()
while [ $# -gt 0 ]; do
  case "$1" in
    --repetitions) repetitions=$2; shift 2 ;;
    startup|frames|memory|memory-textures|memory-objects|memory-cycles|picking|pacing|latency|collections|scale|sky|scale-parts) groups+=("$1"); shift ;;
    *) echo "usage: $0 [--repetitions N] [group ...]" >&2; exit 2 ;;
  esac
done
[ ${#groups[@]} -gt 0 ] || groups=(startup frames memory memory-textures memory-objects memory-cycles picking pacing latency collections scale sky)

scripts/setup.sh bench
scripts/build.sh release >/dev/null

for group in "${groups[@]}"; do
  if [ "$group" = latency ]; then
    baseline=${ORRELAN_BASELINE:-/tmp/orrelan-baseline-64d8fef}
    if [ ! -x "$baseline/build/orrelan-world" ]; then
      [ -d "$baseline" ] || git worktree add --detach "$baseline" 64d8fef
      cmake -S "$baseline" -B "$baseline/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
      cmake --build "$baseline/build" -j 6 --target orrelan-world >/dev/null
    fi
    # Starts its own displays with a window manager, like the end-to-end tests.
    build/bench/orrelan-latency --baseline "$baseline/build/orrelan-world" --repetitions "$repetitions"
  elif [ "$group" = sky ]; then
    scripts/with-display.sh --size 1920x1080 -- build/bench/orrelan-bench --only sky --repetitions "$repetitions"
  elif [ "$group" = scale ]; then
    scripts/with-display.sh -- build/bench/orrelan-bench --only scale --repetitions "$repetitions" \
      --table "$PWD/build/bench/frames_at_scale.dat"
    gnuplot -e "table='build/bench/frames_at_scale.dat'; picture='bench/frames_at_scale.png'" bench/frames_at_scale.gp
    echo "plot: bench/frames_at_scale.png"
  else
    scripts/with-display.sh -- build/bench/orrelan-bench --only "$group" --repetitions "$repetitions"
  fi
done
