#!/usr/bin/env bash
# What the Windows build needs, from Debian only: the MinGW-w64 cross compilers, Wine to run the
# tests, zlib for Windows, and built for Windows from Debian's own source packages libpng and
# libjpeg-turbo (Debian's JUCE has its bundled image codecs removed, so its Windows build needs
# them), libebur128 (the renderer's loudness meter), zstd (the editor's packed pictures), and
# libogg, libvorbis and libFLAC (its bundled audio codecs are removed too; the renderer reads FLAC
# and Ogg Vorbis files and writes FLAC through its formats).
#
#   scripts/windows-dependencies.sh [BUILD_DIR]     (default build-windows)
#
# The libraries are built once, as static libraries, into BUILD_DIR/deps/prefix;
# BUILD_DIR/deps/prefix/VERSIONS records the source packages they came from. A library recorded
# there at its pinned version is kept; the others are built.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=$(realpath -m "${1:-build-windows}")
deps="$build_dir/deps"
prefix="$deps/prefix"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"

# Upstream versions Debian 12 ships; the newest Debian revision of each (security fixes) is taken.
# libogg comes before libvorbis, which is built against it.
libraries=("libpng1.6 1.6.39" "libjpeg-turbo 2.1.5" "libebur128 1.2.6" "libzstd 1.5.4+dfsg2"
           "libogg 1.3.5" "libvorbis 1.3.7" "flac 1.4.2+ds")
# Debian carries no patches of its own for these (its changelog: merged upstream long ago), so the
# upstream tarball, which apt checks against the archive's index, is the whole source when a
# mirror serves it but not Debian's packaging part.
upstream_is_debian=(libebur128)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          libz-mingw-w64-dev wine wine64 dpkg-dev cmake ninja-build ccache python3
          # the installer
          nsis
          # the artwork packer, which runs on this machine during the build
          g++ pkg-config libpng-dev libzstd-dev
          # the window tests run under Wine on a virtual display
          xvfb xauth)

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

if [ $need_sources -eq 1 ]; then
    $sudo apt-get update
fi
scripts/install-dependencies.sh "${packages[@]}"

# A version as an extended regular expression: its dots and pluses literal.
as_pattern() { printf '%s' "$1" | sed 's/[.+]/\\&/g'; }
# Fetches and unpacks (with Debian's patches applied) the newest Debian revision of the pinned
# upstream version; the archive's index can list a revision its mirror no longer holds, so each
# is tried, newest first. Prints the unpacked folder.
fetch_source() {
    local package=$1 upstream=$2
    local versions
    versions=$(apt-cache showsrc "$package" | sed -n 's/^Version: //p' |
               grep -E "^([0-9]+:)?$(as_pattern "$upstream")-" | sort -V -r -u || true)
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
        if [[ " ${upstream_is_debian[*]} " == *" $package "* ]]; then
            local tarball
            tarball=$(find "$workdir" -maxdepth 1 -name "*.orig.tar.*" | head -1)
            if [ -n "$tarball" ]; then
                echo "($package $version: Debian's packaging part could not be fetched; its upstream tarball is its source)" >&2
                tar -xf "$tarball" -C "$workdir"
                echo "$package $version (upstream tarball, which Debian does not patch)" >>"$deps/VERSIONS.new"
                find "$workdir" -mindepth 1 -maxdepth 1 -type d | head -1
                return 0
            fi
        fi
        echo "($package $version is listed but could not be fetched; trying the next)" >&2
    done
    echo "No source of $package $upstream could be fetched" >&2
    return 1
}

#   build_library SOURCE_DIR NAME [--target TARGET]... [CMAKE OPTION...]
# With --target only those targets are built, for sources that build programs no option turns off.
# The libraries built before it are found in the prefix, and only there through pkg-config: the
# build machine's .pc files describe its Linux libraries.
build_library() {
    local source_dir=$1 name=$2
    shift 2
    local targets=()
    while [ "${1:-}" = --target ]; do
        targets+=(--target "$2")
        shift 2
    done
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" \
    cmake -S "$source_dir" -B "$deps/build/$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DTELLERAN_WINDOWS_LIBRARIES="$prefix" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache \
        "$@" >/dev/null
    cmake --build "$deps/build/$name" "${targets[@]}"
    cmake --install "$deps/build/$name" >/dev/null
}

# Whether VERSIONS records this library (package, upstream version) as built.
recorded() {
    grep -Eqs "^$1 ([0-9]+:)?$(as_pattern "$2")-" "$prefix/VERSIONS"
}

to_build=()
for library in "${libraries[@]}"; do
    recorded $library || to_build+=("${library%% *}")
done
if [ ${#to_build[@]} -eq 0 ]; then
    echo "Windows libraries already built: $(tr '\n' ' ' <"$prefix/VERSIONS")"
    exit 0
fi
echo "Building for Windows: ${to_build[*]}"

if [ ! -f "$prefix/VERSIONS" ]; then
    rm -rf "$deps"
fi
mkdir -p "$deps/src"
: >"$deps/VERSIONS.new"
for library in "${libraries[@]}"; do
    package=${library%% *}
    if recorded $library; then
        grep -E "^$package " "$prefix/VERSIONS" >>"$deps/VERSIONS.new"
        continue
    fi
    source_dir=$(fetch_source $library)
    # Static libraries only, without their programs and tests.
    case $package in
        libpng1.6)
            build_library "$source_dir" png \
                -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
                -DZLIB_ROOT=/usr/x86_64-w64-mingw32
            ;;
        libjpeg-turbo)
            # Without its assembly (which would need nasm): the artwork is decoded once.
            build_library "$source_dir" jpeg \
                -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
            # Debian's libjpeg62-turbo-dev also ships the internal header, which JUCE's JPEG reader
            # includes.
            cp "$source_dir/jpegint.h" "$prefix/include/"
            # JUCE's JPEG reader, compiled by GCC for Windows, names the library's own `boolean`
            # inside the namespace it includes jpeglib.h in; the installed header leaves it out when
            # windows.h (which has the same typedef, unsigned char) came first. Always declare it:
            # same type, no clash.
            sed -i 's|^#ifndef __RPCNDR_H__ .*|#if 1 /* always, for JUCE (see scripts/windows-dependencies.sh) */|' \
                "$prefix/include/jconfig.h"
            grep -q "^#if 1 /\* always, for JUCE" "$prefix/include/jconfig.h"
            ;;
        libebur128)
            build_library "$source_dir" ebur128 -DBUILD_SHARED_LIBS=OFF -DENABLE_TESTS=OFF
            ;;
        libzstd)
            # Decompression is all the editor asks of it: one thread, no older formats.
            build_library "$source_dir/build/cmake" zstd -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF \
                -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_MULTITHREAD_SUPPORT=OFF -DZSTD_LEGACY_SUPPORT=OFF
            ;;
        libogg)
            build_library "$source_dir" ogg -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DINSTALL_DOCS=OFF
            ;;
        libvorbis)
            # vorbis, vorbisenc and vorbisfile, against the libogg above.
            build_library "$source_dir" vorbis -DBUILD_SHARED_LIBS=OFF
            ;;
        flac)
            # libFLAC alone (its benchmark has no switch), without Ogg FLAC, and without the stack
            # protection and fortified calls that would make every program linking it need MinGW's
            # libssp (its flac.pc names no such library).
            build_library "$source_dir" flac --target FLAC \
                -DBUILD_SHARED_LIBS=OFF -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF \
                -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF \
                -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
            ;;
    esac
done

mv "$deps/VERSIONS.new" "$prefix/VERSIONS"
echo "Windows libraries built from: $(tr '\n' ' ' <"$prefix/VERSIONS")"
