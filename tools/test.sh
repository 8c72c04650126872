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
for p in juce-modules-source libgtest-dev libbenchmark-dev libfftw3-dev libxsimd-dev xvfb clang-14 libclang-rt-14-dev python3-fonttools fonts-open-sans; do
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

# Every setting a step depends on is passed explicitly: the set-up command
# configures build/ without tests, and a cached OFF must not survive here.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=ON -DVESK_BUILD_BENCHMARKS=ON \
    -DVESK_BUILD_FUZZERS=OFF -DVESK_SANITIZE= > /dev/null
cmake --build build -j"$jobs"
# The suites share one X display with real windows and a real pointer; a test
# the display server drops (seen once as a SIGPIPE at start-up) runs once more.
# Its failure stays in the log, and a test that fails twice fails the step.
rerun="--repeat until-pass:2"
step "test suite (Release)" with_display ctest --test-dir build --output-on-failure --no-tests=error $rerun -j2

# The same suite under AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer, built with clang, plus the state fuzzer.
CC=clang-14 CXX=clang++-14 cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVESK_SANITIZE=address,undefined -DVESK_BUILD_TESTS=ON -DVESK_BUILD_FUZZERS=ON -DVESK_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build build-asan -j"$jobs"
# A fuzzer finding is never run again: another run with another seed might
# pass and hide it.
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
step "test suite (AddressSanitizer, UndefinedBehaviorSanitizer)" \
    with_display ctest --test-dir build-asan -E state_fuzzer --output-on-failure --no-tests=error $rerun -j2
step "saved-state fuzzer (AddressSanitizer, UndefinedBehaviorSanitizer)" \
    ctest --test-dir build-asan -R state_fuzzer --output-on-failure --no-tests=error
unset ASAN_OPTIONS UBSAN_OPTIONS

# The display hand-over under ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DVESK_SANITIZE=thread -DVESK_BUILD_TESTS=ON \
    -DVESK_BUILD_FUZZERS=OFF -DVESK_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build build-tsan -j"$jobs" --target vesk_tsan_handover
step "hand-over stress (ThreadSanitizer)" ctest --test-dir build-tsan -R HandOver --output-on-failure --no-tests=error

# The Windows module, cross-compiled with MinGW-w64, and its host tests
# under Wine (a build tree and a Wine prefix of their own: build-win/).
step "Windows module and host tests (MinGW-w64, Wine)" tools/test-windows.sh

if [ "$failed" = 0 ]; then echo "All test steps passed"; else echo "Some test steps failed"; fi
exit "$failed"
