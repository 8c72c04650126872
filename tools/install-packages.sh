#!/usr/bin/env bash
# The Debian packages the build and the tests need.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
    build-essential cmake pkg-config git \
    juce-modules-source \
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev \
    libxcursor-dev libxext-dev libxcomposite-dev libasound2-dev libgl-dev \
    zlib1g-dev libpng-dev libjpeg-dev \
    libgtest-dev libbenchmark-dev \
    libfftw3-dev libxsimd-dev \
    clang-14 libclang-rt-14-dev \
    xvfb xauth \
    python3 python3-fonttools fonts-open-sans \
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine wine64
