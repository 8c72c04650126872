#!/usr/bin/env bash
# Installs what Vesk needs on Debian 12, builds the plug-in in Release and
# installs Vesk.vst3 into ~/.vst3. Run as root (or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-packages.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCHMARKS=OFF
cmake --build build --target Vesk_VST3 -j"$(nproc)"

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Vesk.vst3"
cp -r build/Vesk_artefacts/Release/VST3/Vesk.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Vesk.vst3"
