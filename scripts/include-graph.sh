#!/usr/bin/env bash
# Prints which folders of src/ include which (one line per folder: the folders
# its files include, itself left out), then every cycle between two folders.
# Exits 1 when a cycle other than the scene/assets pair (which the design
# places side by side) is found.
#   scripts/include-graph.sh
set -euo pipefail
cd "$(dirname "$0")/../src"

edges=$(grep -rHo '^#include "[a-z_]*/' --include='*.h' --include='*.cpp' . |
  sed -E 's|^\./([a-z_]+)/[^:]*:#include "([a-z_]+)/$|\1 \2|' |
  awk '$1 != $2' | sort -u)

for folder in $(ls -d */ | tr -d /); do
  uses=$(awk -v f="$folder" '$1 == f { printf "%s ", $2 }' <<<"$edges" | sed 's/ $//')
  printf '%-8s -> %s\n' "$folder" "${uses:-(none)}"
done

status=0
while read -r from to; do
  [[ "$from" < "$to" ]] || continue
  if grep -qx "$to $from" <<<"$edges"; then
    echo "cycle: $from <-> $to"
    [[ "$from $to" == "assets scene" ]] || status=1
  fi
done <<<"$edges"

# Longer cycles: a folder that reaches itself through others.
reach() {  # folders reachable from $1
  local seen="$1" frontier="$1" next
  while [[ -n "$frontier" ]]; do
    next=""
    for f in $frontier; do
      for t in $(awk -v f="$f" '$1 == f { print $2 }' <<<"$edges"); do
        [[ " $seen " == *" $t "* ]] && continue
        seen="$seen $t"; next="$next $t"
      done
    done
    frontier="$next"
  done
  echo "$seen"
}
for folder in $(ls -d */ | tr -d /); do
  for t in $(awk -v f="$folder" '$1 == f { print $2 }' <<<"$edges"); do
    [[ "$folder $t" == "assets scene" || "$folder $t" == "scene assets" ]] && continue
    if [[ " $(reach "$t") " == *" $folder "* ]] && ! grep -qx "$t $folder" <<<"$edges"; then
      echo "longer cycle through $folder -> $t"
      status=1
    fi
  done
done
exit $status
