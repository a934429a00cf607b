#!/usr/bin/env bash
# Installs what is missing, builds Vantorix in release mode and starts the viewer with the
# given arguments (an optional table to open).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTORIX_BUILD_TESTS=OFF \
  -DVANTORIX_BUILD_BENCH=OFF
cmake --build build-release -j "$(nproc)"
viewer=build-release/app/vantorix
if [ ! -x "$viewer" ]; then
  echo "The viewer is not built yet; the engine and tools are in build-release/."
  exit 0
fi
exec "$viewer" "$@"
