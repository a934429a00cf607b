#!/usr/bin/env bash
# Fails when the given program holds a symbol of the layer's test hooks.
set -euo pipefail
program=$1
symbols=$(nm -C "$program")
[ -n "$symbols" ] || { echo "nm found no symbols in $program"; exit 1; }
found=$(grep -E 'platform_test|TestHooks|qt_sendShortcutOverrideEvent' <<<"$symbols" || true)
if [ -n "$found" ]; then
  echo "test code in $program:"
  echo "$found"
  exit 1
fi
echo "no test symbols in $program"
