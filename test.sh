#!/usr/bin/env bash
# Builds everything and runs every test, under a virtual display.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
cd build
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --timeout 300 "$@"
