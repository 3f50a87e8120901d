#!/usr/bin/env bash
# The six products as 64-bit Windows VST3 bundles and the Windows renderer, cross-built with
# MinGW-w64, packed in build-windows/Orvask-Telleran-<version>-windows-x64.zip and in an installer,
# build-windows/Orvask-Telleran-<version>-windows-x64-setup.exe.
#
#   scripts/windows-build.sh          install what it needs, build, pack
#   scripts/windows-build.sh --test   then run the Windows tests under Wine (ctest label "windows");
#                                     the render comparison needs the Linux build (./build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-windows

run_tests=0
case "${1:-}" in
    --test) run_tests=1 ;;
    "") ;;
    *) echo "usage: $0 [--test]" >&2; exit 1 ;;
esac

source scripts/timed.sh

configure_and_build() {
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
        -DTELLERAN_WINDOWS_LIBRARIES="$(pwd)/$build_dir/deps/prefix" \
        -DTELLERAN_LINUX_BUILD_DIR="$(pwd)/build" &&
        cmake --build "$build_dir" &&
        cmake --build "$build_dir" --target windows-package &&
        cmake --build "$build_dir" --target windows-installer
}

timed "Windows dependencies (cross compilers, Wine, libraries)" scripts/windows-dependencies.sh "$build_dir"
# Wine's own folder for the build (it runs the preset generator, one product at a time per core)
# and the tests, made once, first and without a display: Wine programs started side by side in a
# folder that does not exist yet race to make it, and one may wait for ever. Wine's .NET and
# browser components are not needed.
export WINEPREFIX="$(pwd)/$build_dir/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$build_dir"
    env -u DISPLAY wineboot --init >/dev/null 2>&1 || true
    wineserver --wait
fi
timed "Windows cross build" configure_and_build
echo
echo "Windows package: $(ls "$build_dir"/Orvask-Telleran-*-windows-x64.zip)"
echo "Windows installer: $(ls "$build_dir"/Orvask-Telleran-*-windows-x64-setup.exe)"

if [ $run_tests -eq 1 ]; then
    cd "$build_dir"
    timed "Windows tests (Wine)" env -u DISPLAY ctest -L windows -j2 --output-on-failure --timeout 600
fi
