#!/usr/bin/env bash
# What the Windows build needs, from Debian only: the MinGW-w64 cross compilers, Wine to run the
# tests, zlib for Windows, and libpng and libjpeg-turbo built for Windows from Debian's own source
# packages (Debian's JUCE has its bundled image codecs removed, so its Windows build needs them).
#
#   scripts/windows-dependencies.sh [BUILD_DIR]     (default build-windows)
#
# The two libraries are built once into BUILD_DIR/deps/prefix; BUILD_DIR/deps/prefix/VERSIONS
# records the source packages they came from.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=$(realpath -m "${1:-build-windows}")
deps="$build_dir/deps"
prefix="$deps/prefix"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"

# Upstream versions Debian 12 ships; the newest Debian revision of each (security fixes) is taken.
libraries=("libpng1.6 1.6.39" "libjpeg-turbo 2.1.5")

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          libz-mingw-w64-dev wine wine64 dpkg-dev cmake ninja-build ccache python3
          # the window tests run under Wine on a virtual display
          xvfb xauth)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

# Source packages need deb-src entries; Debian's images ship only the binary ones.
source_list=/etc/apt/sources.list.d/telleran-source-packages.sources
need_sources=0
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    need_sources=1
    $sudo tee "$source_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_sources -eq 1 ]; then
    $sudo apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

# Fetches and unpacks (with Debian's patches applied) the newest Debian revision of the pinned
# upstream version; the archive's index can list a revision its mirror no longer holds, so each
# is tried, newest first. Prints the unpacked folder.
fetch_source() {
    local package=$1 upstream=$2
    local versions
    versions=$(apt-cache showsrc "$package" | sed -n 's/^Version: //p' |
               grep -E "^([0-9]+:)?${upstream//./\\.}-" | sort -V -r -u || true)
    if [ -z "$versions" ]; then
        echo "Debian lists no source of $package $upstream" >&2
        return 1
    fi
    local version
    for version in $versions; do
        local workdir="$deps/src/$package-$version"
        rm -rf "$workdir" && mkdir -p "$workdir"
        if (cd "$workdir" && apt-get source -qq "$package=$version" >/dev/null 2>&1); then
            echo "$package $version" >>"$deps/VERSIONS.new"
            find "$workdir" -mindepth 1 -maxdepth 1 -type d | head -1
            return 0
        fi
        echo "($package $version is listed but could not be fetched; trying the next)" >&2
    done
    echo "No source of $package $upstream could be fetched" >&2
    return 1
}

build_library() {
    local source_dir=$1 name=$2
    shift 2
    cmake -S "$source_dir" -B "$deps/build/$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache \
        "$@" >/dev/null
    cmake --build "$deps/build/$name"
    cmake --install "$deps/build/$name" >/dev/null
}

if [ -f "$prefix/VERSIONS" ]; then
    echo "Windows libraries already built: $(tr '\n' ' ' <"$prefix/VERSIONS")"
    exit 0
fi

rm -rf "$deps" && mkdir -p "$deps/src"
png_source=$(fetch_source ${libraries[0]})
jpeg_source=$(fetch_source ${libraries[1]})

# Static libraries only, without their programs and tests; JPEG without its assembly (which would
# need nasm) since the artwork is decoded once.
build_library "$png_source" png \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT=/usr/x86_64-w64-mingw32
build_library "$jpeg_source" jpeg \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# Debian's libjpeg62-turbo-dev also ships the internal header, which JUCE's JPEG reader includes.
cp "$jpeg_source/jpegint.h" "$prefix/include/"
# JUCE's JPEG reader, compiled by GCC for Windows, names the library's own `boolean` inside the
# namespace it includes jpeglib.h in; the installed header leaves it out when windows.h (which has
# the same typedef, unsigned char) came first. Always declare it: same type, no clash.
sed -i 's|^#ifndef __RPCNDR_H__ .*|#if 1 /* always, for JUCE (see scripts/windows-dependencies.sh) */|' \
    "$prefix/include/jconfig.h"
grep -q "^#if 1 /\* always, for JUCE" "$prefix/include/jconfig.h"

mv "$deps/VERSIONS.new" "$prefix/VERSIONS"
echo "Windows libraries built from: $(tr '\n' ' ' <"$prefix/VERSIONS")"
