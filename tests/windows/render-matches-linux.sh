#!/usr/bin/env bash
# The same render through a product's Windows bundle (under Wine) and its Linux bundle.
#
#   render-matches-linux.sh WINDOWS_RENDERER WINDOWS_BUNDLE LINUX_RENDERER LINUX_BUNDLE TOLERANCE [--set ID=VALUE ...]
#
# Exits 77 (skipped) when there is no Linux build to compare with.
set -euo pipefail
windows_renderer=$1 windows_bundle=$2 linux_renderer=$3 linux_bundle=$4 tolerance=$5
shift 5

if [ ! -x "$linux_renderer" ] || [ ! -d "$linux_bundle" ]; then
    echo "no Linux build to compare with ($linux_renderer); build it with ./build.sh first"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The demo programme, long enough to reach every section's slow paths.
"$linux_renderer" --plugin "$linux_bundle" --seconds 4 "$@" --output "$work/linux.wav" >/dev/null
wine "$windows_renderer" --plugin "Z:$windows_bundle" --seconds 4 "$@" --output "Z:$work/windows.wav" >/dev/null
python3 "$(dirname "$0")/compare_renders.py" "$work/linux.wav" "$work/windows.wav" "$tolerance"
