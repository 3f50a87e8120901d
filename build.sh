#!/usr/bin/env bash
# Builds every product, installs the plug-ins and their presets for the current user and renders
# the demo through the Body product. Extra arguments go to the renderer (see
# ./build/tools/telleran-render --help).
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build

echo
echo "Installed: $HOME/.vst3/Orvask Telleran Body.vst3 (and the other products, in ~/.vst3 and ~/.lv2)"
echo "Factory presets: $HOME/.vst3/presets/Orvask/ (the LV2 presets are inside the LV2 bundles)"
./build/tools/telleran-render --plugin "$HOME/.vst3/Orvask Telleran Body.vst3" --set weight=0.7 "$@"
