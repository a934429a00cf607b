#!/usr/bin/env bash
# Builds the Debian package: build-release/vantorix_<version>_<arch>.deb.
# Install it with: sudo apt install ./build-release/vantorix_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTORIX_BUILD_TESTS=OFF \
  -DVANTORIX_BUILD_BENCH=OFF
cmake --build build-release -j "$(nproc)"
(cd build-release && cpack -G DEB -B "$PWD")
ls build-release/vantorix_*.deb
