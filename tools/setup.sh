#!/usr/bin/env bash
# Installs what Vesk needs on Debian 12, builds the plug-in in Release and
# installs Vesk.vst3 into ~/.vst3. Run as root (or with sudo).
#   tools/setup.sh            the Linux module
#   tools/setup.sh --windows  the Windows x86-64 module, cross-compiled with
#                             MinGW-w64 in build-win/ (not installed)
set -euo pipefail
cd "$(dirname "$0")/.."

windows=0
case "${1:-}" in
    "") ;;
    --windows) windows=1 ;;
    *) echo "usage: $0 [--windows]" >&2; exit 2 ;;
esac

tools/install-packages.sh

if [ "$windows" = 1 ]; then
    cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
    cmake --build build-win --target Vesk_VST3 -j"$(nproc)"
    echo "Built $(pwd)/build-win/Vesk_artefacts/Release/VST3/Vesk.vst3"
    echo "(copy the whole folder into C:\\Program Files\\Common Files\\VST3 on the Windows machine)"
    exit 0
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCHMARKS=OFF
cmake --build build --target Vesk_VST3 -j"$(nproc)"

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Vesk.vst3"
cp -r build/Vesk_artefacts/Release/VST3/Vesk.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Vesk.vst3"
