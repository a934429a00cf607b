#!/usr/bin/env bash
# Builds the Debian package: build-release/vantorix_<version>_<arch>.deb.
# Install it with: sudo apt install ./build-release/vantorix_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
# Debian's hardening: fortified string functions, a stack protector, read-only relocations bound
# at start.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTORIX_BUILD_TESTS=OFF \
  -DVANTORIX_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now"
cmake --build build-release -j "$(nproc)"
(cd build-release && cpack -G DEB -B "$PWD")
ls build-release/vantorix_*.deb
