#!/usr/bin/env bash
# Runs the whole damaged-file campaign (tests/campaign/README.md) on the vantorix-dump of a build,
# building it first when needed: scripts/campaign.sh [BUILD_DIR] [OPTIONS OF campaign.py]
# BUILD_DIR is build by default (a RelWithDebInfo build); a sanitizer build such as build-asan
# works too. Prints a summary by oracle and mutation kind; exits 1 on any finding that is not a
# known fault.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
[ "$#" -gt 0 ] && shift
jobs=${VANTORIX_JOBS:-$(nproc)}

"$root/scripts/deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIX_WERROR=ON
fi
cmake --build "$build" -j "$jobs" --target vantorix-dump make_sound_files

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
exec python3 "$root/tests/campaign/campaign.py" \
  --dump "$build/tools/vantorix-dump" \
  --make-sound-files "$build/tests/campaign/make_sound_files" \
  --fixtures "$root/tests/fixtures" --jobs "$jobs" "$@"
