#!/usr/bin/env bash
# Fails when the viewer's parts include one another in a loop. A part is a header and the
# source of the same name (grid.h and grid.cpp); it depends on every part whose header either
# file includes.
set -euo pipefail
root=$1
cd "$root"
edges=$(grep -rHoE '^\s*#\s*include\s+"app/[^"]+"' app --include='*.h' --include='*.cpp' |
  sed -E 's/^([^:]+)\.(h|cpp):.*"(app\/[^"]+)\.(h|cpp)"$/\1 \3/' |
  awk '$1 != $2' | sort -u)
[ -n "$edges" ] || { echo "no includes found under $root/app"; exit 1; }
if ! report=$(tsort <<<"$edges" 2>&1 >/dev/null) || [ -n "$report" ]; then
  echo "include loop among the viewer's parts:"
  echo "$report"
  exit 1
fi
echo "no include loops in $root/app"
