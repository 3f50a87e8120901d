#!/usr/bin/env bash
# Builds everything and runs every test, under a virtual display.
set -euo pipefail
cd "$(dirname "$0")"

source scripts/timed.sh

# (Chained: a function run by `timed` does not stop at its first failing command.)
configure_and_build() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build
}

timed "set-up (packages)" scripts/install-dependencies.sh
timed "Linux build" configure_and_build
cd build
# Two at a time, one per core: no test depends on running alone (each writes only to a folder
# of its own, and the timed ones allow for a busy machine).
timed "Linux tests" xvfb-run -a -s "-screen 0 1920x1080x24" ctest -j2 --output-on-failure --timeout 300 "$@"
