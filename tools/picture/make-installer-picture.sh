#!/usr/bin/env bash
# Remakes docs/pictures/windows-installer.png: the Windows installer's component page under Wine on
# a virtual display (scripts/windows-build.sh makes the installer). Needs Debian's xvfb, x11-apps
# (xwd) and imagemagick.
#
#   tools/picture/make-installer-picture.sh [BUILD_DIR]     (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build-windows}")
out=$PWD/docs/pictures/windows-installer.png
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$build"/Orvask-Telleran-*-windows-x64-setup.exe "$scratch/setup.exe"
chmod +x "$scratch/setup.exe"

cat >"$scratch/steps.sh" <<STEPS
#!/usr/bin/env bash
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1 || true
wine "$scratch/setup.exe" &
sleep 9
xwd -root -silent >"$scratch/screen.xwd"
wineserver -k
STEPS
chmod +x "$scratch/steps.sh"
xvfb-run -a -s "-screen 0 1024x768x24" "$scratch/steps.sh"
# Without a window manager the page is all there is on the screen: cut it out of the black.
convert "xwd:$scratch/screen.xwd" -trim +repage "$out"
echo "wrote $out"
