#!/usr/bin/env bash
# Builds the Windows x86-64 module and its host tests with MinGW-w64 in
# build-win/ and runs the tests under wine64 (a Wine prefix in build-win/wine,
# Xvfb for the programs that open windows when no display is set). Called by
# tools/test.sh; runs on its own as well.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

missing=0
for p in g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64 xvfb; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing=1
done
if [ "$missing" = 1 ]; then tools/install-packages.sh; fi

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DVESK_BUILD_TESTS=ON > /dev/null
cmake --build build-win -j"$jobs"
ctest --test-dir build-win --output-on-failure --no-tests=error
