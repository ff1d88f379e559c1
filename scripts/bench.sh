#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs every
# benchmark on private displays: each group in a fresh process, then the
# click-to-screen latency against the real program.
#   scripts/bench.sh [--repetitions N] [group...]
# groups: startup frames memory memory-textures memory-objects memory-cycles picking selection cache pacing latency
#         collections identity scale history keeping sky labels programs photos removed full-textures (the last four only
#         when named)
# The scale group also draws bench/frames_at_scale.png (gnuplot) from its figures. The sky
# and labels groups run at 1920x1080. The latency and programs groups run beside the program as it was at
# ORRELAN_BASELINE_COMMIT (64d8fef by default: frames drawn at 60 Hz at rest, a texture per
# document), built once in a git worktree outside this tree, ORRELAN_BASELINE_TREE
# (/tmp/orrelan-baseline by default). The removed group measures a key's latency and the rest of
# the real program with 1,000,000 removed files in its kept arrangement, beside the same world with none.
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=9
groups=()
while [ $# -gt 0 ]; do
  case "$1" in
    --repetitions) repetitions=$2; shift 2 ;;
    startup|frames|memory|memory-textures|memory-objects|memory-cycles|memory-long-use|picking|selection|cache|pacing|latency|collections|identity|scale|history|keeping|sky|labels|programs|photos|removed|full-textures) groups+=("$1"); shift ;;
    *) echo "usage: $0 [--repetitions N] [group ...]" >&2; exit 2 ;;
  esac
done
[ ${#groups[@]} -gt 0 ] || groups=(startup frames memory memory-textures memory-objects memory-cycles picking selection cache pacing latency collections identity scale history keeping sky labels)

scripts/setup.sh bench

# The program as it was before, configured once in a worktree outside this tree.
baseline_tree() {
  local tree=${ORRELAN_BASELINE_TREE:-/tmp/orrelan-baseline}
  local commit=${ORRELAN_BASELINE_COMMIT:-64d8fef}
  [ -d "$tree" ] || git worktree add --detach "$tree" "$commit" >/dev/null
  [ -f "$tree/build/CMakeCache.txt" ] || cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  echo "$tree"
}
scripts/build.sh release >/dev/null

for group in "${groups[@]}"; do
  if [ "$group" = latency ]; then
    baseline=$(baseline_tree)
    cmake --build "$baseline/build" -j 6 --target orrelan-world >/dev/null
    # Starts its own displays with a window manager, like the end-to-end tests.
    build/bench/orrelan-latency --baseline "$baseline/build/orrelan-world" --repetitions "$repetitions"
  elif [ "$group" = removed ]; then
    # Starts its own displays too; the state files (31 MB) under /tmp/orrelan-removed-*, removed after.
    build/bench/orrelan-removed-latency --repetitions "$repetitions"
  elif [ "$group" = sky ] || [ "$group" = labels ]; then
    scripts/with-display.sh --size 1920x1080 -- build/bench/orrelan-bench --only "$group" --repetitions "$repetitions"
  elif [ "$group" = programs ]; then
    baseline=$(baseline_tree)
    cmake --build "$baseline/build" -j 6 --target orrelan >/dev/null
    cmake -S . -B build -DORRELAN_BASELINE_TREE="$baseline" >/dev/null
    cmake --build build -j 6 --target orrelan-bench >/dev/null
    # The program before holds 1.2 GB with the 1920x1080 photograph; no sample may pass 4 GB.
    prlimit --as=4000000000 scripts/with-display.sh -- build/bench/orrelan-bench --only programs --repetitions "$repetitions"
  elif [ "$group" = photos ]; then
    # Worlds of generated photographs, each run in a process of its own so that its memory is its own;
    # the files stay under /tmp/orrelan-photos-*. Far-off documents hold far levels, so 10,000 distinct
    # 1920x1080 ones fit; the same count of one image is what their frame is compared with.
    for run in "100 3840x2400" "300 1920x1080" "1000 1920x1080" "1000 1920x1080 --one-image" "100 1920x1080" \
      "100 1920x1080 --texts 100"; do
      # shellcheck disable=SC2086
      prlimit --as=6000000000 scripts/with-display.sh -- build/bench/orrelan-photo-folder $run
    done
    # A world drawn at once and filled in (watched, and while moving) beside the one loaded whole before its first frame, in
    # turn, each on a display (and so a thumbnail cache) of its own.
    for round in 1 2 3; do
      for mode in --no-devil --fill-in "--fill-in --moving"; do
        prlimit --as=6000000000 scripts/with-display.sh -- build/bench/orrelan-photo-folder 1000 1920x1080 $mode
      done
    done
    # Opened twice on one display, so in one thumbnail cache: the second opening reads the thumbnails
    # the first wrote (10,000 copies take 5 GB under /tmp).
    for count in 1000 10000; do
      prlimit --as=12000000000 scripts/with-display.sh -- bash -c \
        "for opening in first second; do build/bench/orrelan-photo-folder $count 1920x1080 --no-devil; done"
    done
  elif [ "$group" = full-textures ]; then
    # 20 close 3840x2400 photographs (kept under /tmp/orrelan-photos-3840x2400/): the pool beside one worker.
    build/bench/orrelan-full-textures 20 3840x2400 --repetitions "$repetitions"
  elif [ "$group" = scale ]; then
    # 10,000 documents with their own copies of the page for the drawing before: about 1 GB.
    prlimit --as=4000000000 scripts/with-display.sh -- build/bench/orrelan-bench --only scale --repetitions "$repetitions" \
      --table "$PWD/build/bench/frames_at_scale.dat"
    gnuplot -e "table='build/bench/frames_at_scale.dat'; picture='bench/frames_at_scale.png'" bench/frames_at_scale.gp
    echo "plot: bench/frames_at_scale.png"
  else
    scripts/with-display.sh -- build/bench/orrelan-bench --only "$group" --repetitions "$repetitions"
  fi
done
