#!/usr/bin/env bash
# Every option that PROGRAM --help lists is described in its manual page PAGE (roff source).
set -euo pipefail
program=$1 page=$2
options=$("$program" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | sed 's/^[ ,]*//' | sort -u)
[ -n "$options" ] || { echo "no options found in $program --help"; exit 1; }
missing=0
for option in $options; do
  roff=${option//-/\\-}
  if ! grep -qF -- "$roff" "$page"; then
    echo "$option: listed by --help, missing from $(basename "$page")"
    missing=1
  fi
done
exit $missing
