#!/usr/bin/env bash
# The manual page renders with man, and neither man nor groff warns about it.
set -euo pipefail
page=$1
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
grep -q "^NAME" <<<"$text" || { echo "no NAME section rendered"; exit 1; }
