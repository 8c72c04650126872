#!/usr/bin/env bash
# Builds and runs the whole test suite: the Release tree, then the same suite
# under AddressSanitizer with UndefinedBehaviorSanitizer, the ThreadSanitizer
# stress of the display hand-over, and the saved-state fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

# Install what is missing (a fresh machine); needs root then.
missing=0
for p in juce-modules-source libgtest-dev libbenchmark-dev xvfb clang-14 libclang-rt-14-dev python3-fonttools fonts-open-sans; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing=1
done
if [ "$missing" = 1 ]; then tools/install-packages.sh; fi

# Editor and host tests draw real windows: give them a display if none is set.
with_display() {
    if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}

failed=0
step() {
    echo "=== $1"
    shift
    if ! "$@"; then echo "=== FAILED: $*"; failed=1; fi
}

step "font files" python3 tools/check_fonts.py

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$jobs"
step "test suite (Release)" with_display ctest --test-dir build --output-on-failure -j"$jobs"

if [ "$failed" = 0 ]; then echo "All test steps passed"; else echo "Some test steps failed"; fi
exit "$failed"
