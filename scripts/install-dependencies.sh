#!/usr/bin/env bash
# Installs what the build, the tools and the tests need from Debian's packages, or with arguments
# the packages named (the other scripts' extra needs): only what is missing, through sudo when not
# run as root.
#   scripts/install-dependencies.sh [PACKAGE...]
set -euo pipefail

packages=(
    # compiler, build system and cache; patch applies our fixes to a copy of JUCE's modules
    g++ cmake ninja-build pkg-config ccache patch
    # JUCE 7 (its CMake package, juceaide and the module sources) and the headers it builds against
    juce-modules-source juce-tools
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxcomposite-dev libpng-dev libjpeg-dev
    # the pictures packed at build time and unpacked as a window opens
    libzstd-dev
    # the renderer's loudness report and matching (EBU R128 / ITU-R BS.1770)
    libebur128-dev
    # the renderer's FLAC and Ogg Vorbis files, through the framework's own audio formats
    libflac-dev libvorbis-dev libogg-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev python3
    # the README's plots of each section (tools/plots/make_plots.py)
    python3-matplotlib
    # a display for tests that open windows, and fonts for the panel texts
    xvfb xauth fonts-liberation
    # reading the LV2 bundles as an LV2 host does
    lilv-utils lv2-dev
)
if [ $# -gt 0 ]; then
    packages=("$@")
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
