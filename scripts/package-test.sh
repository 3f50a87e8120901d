#!/usr/bin/env bash
# Builds the Debian package in a build folder (default build-deb), checks it with lintian, installs
# it, loads every installed product the way a host does, then removes it and checks nothing is left.
# Installing needs root (or sudo). Exits non-zero on the first failure.
#   scripts/package-test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${1:-build-deb}")

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
fail() { echo "FAILED: $*" >&2; exit 1; }

# dpkg-shlibdeps (dpkg-dev) works out the package's dependencies; lintian checks the result.
scripts/install-dependencies.sh dpkg-dev lintian

echo "=== build in $build"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTELLERAN_INSTALL_TO_USER=OFF -DTELLERAN_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build" -j2

echo "=== cpack"
rm -rf "$build/deb"
(cd "$build" && cpack -G DEB -B "$build/deb")
debs=("$build"/deb/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package, found ${#debs[@]}"
deb=${debs[0]}
package=$(dpkg-deb -f "$deb" Package)
dpkg-deb -I "$deb"

echo "=== lintian"
lintian --fail-on error --info "$deb" || fail "lintian reports errors"
echo "lintian: no errors"

# The product names, from the one table that defines them.
mapfile -t products < <(sed -n 's/^ *"[A-Za-z]*,-\?[0-9]*,[A-Za-z0-9]*,\([^,]*\),.*/\1/p' cmake/Products.cmake)
[ ${#products[@]} -eq 6 ] || fail "expected six products in cmake/Products.cmake, found ${#products[@]}"

echo "=== install"
$sudo dpkg -i "$deb"
mapfile -t installed < <(dpkg -L "$package" | while read -r path; do [ -d "$path" ] || echo "$path"; done)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for name in "${products[@]}"; do
    command=$(echo "$name" | tr '[:upper:] ' '[:lower:]-')
    vst3="/usr/lib/vst3/$name.vst3"
    lv2="/usr/lib/lv2/$name.lv2"
    echo "--- $name"
    [ -x "/usr/bin/$command" ] || fail "/usr/bin/$command missing"
    [ -f "$lv2/manifest.ttl" ] || fail "$lv2/manifest.ttl missing"
    for binary in "/usr/bin/$command" "$vst3"/Contents/*/*.so "$lv2"/*.so; do
        if ldd "$binary" | grep -q "not found"; then fail "$binary: unresolved libraries"; fi
    done
    # The installed renderer scans the installed bundle and runs audio through it.
    telleran-render --plugin "$vst3" --seconds 1 --output "$scratch/$command.wav" >/dev/null ||
        fail "$vst3 does not render"
    [ -s "$scratch/$command.wav" ] || fail "$vst3 rendered nothing"
    # The factory presets: VST3 files where hosts look for them, LV2 presets in the bundle.
    presets="/usr/share/vst3/presets/Orvask/$name"
    compgen -G "$presets/*.vstpreset" >/dev/null || fail "no .vstpreset files in $presets"
    [ -f "$lv2/factory-presets.ttl" ] && grep -q "factory-presets.ttl" "$lv2/manifest.ttl" ||
        fail "$lv2 does not list its factory presets"
    # The installed LV2 bundle loads and sounds like the installed VST3.
    HOME="$scratch" "$build/tools/telleran-validate" --plugin "$vst3" --lv2 "$lv2" \
        --only lv2.matches-vst3 || fail "$lv2 does not match $vst3"
done

echo "=== remove"
$sudo dpkg -r "$package"
left=()
for path in "${installed[@]}"; do
    [ -e "$path" ] && left+=("$path")
done
[ ${#left[@]} -eq 0 ] || fail "left after removal: ${left[*]}"
for name in "${products[@]}"; do
    [ ! -e "/usr/lib/vst3/$name.vst3" ] && [ ! -e "/usr/lib/lv2/$name.lv2" ] || fail "$name bundle left"
done
echo "removed: none of the ${#installed[@]} files remain"
echo "=== package test passed: $deb"
