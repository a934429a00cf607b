#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build, a Release build (the
# optimizer's warnings differ), a build with AddressSanitizer and UndefinedBehaviorSanitizer,
# then the fuzz targets for a bounded time. Warnings are errors in every one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
"$root/scripts/deps.sh"

# VANTORIX_JOBS caps the parallel jobs on a shared machine.
jobs=${VANTORIX_JOBS:-$(nproc)}
fuzz_seconds=${VANTORIX_FUZZ_SECONDS:-60}
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIX_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== release build"
cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTORIX_WERROR=ON
cmake --build build-rel -j "$jobs"
ctest --test-dir build-rel --output-on-failure -j "$jobs"

echo "== sanitizer build (address, undefined)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTORIX_SANITIZE=ON -DVANTORIX_WERROR=ON \
  -DVANTORIX_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz targets (${fuzz_seconds} s each, address and undefined sanitizers)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIX_FUZZ=ON -DVANTORIX_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j "$jobs"
shopt -s nullglob
for target in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  mkdir "$work/corpus"
  seeds=()
  [ -d "tests/fuzz/seeds/${name#fuzz_}" ] && seeds=("tests/fuzz/seeds/${name#fuzz_}")
  echo "-- $name"
  if ! "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1; then
    tail -n 60 "$work/log"
    echo "$name failed; its artifacts are in $work"
    exit 1
  fi
  tail -n 4 "$work/log"
  rm -rf "$work"
done
echo "== all tests passed"
