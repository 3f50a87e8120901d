#!/usr/bin/env bash
# Remakes docs/pictures/menu.png: the full chain's standalone application under a virtual display,
# a factory preset loaded from its right-click menu, the Tape dial moved, and the menu opened again
# over the card. Needs Debian's xvfb, xdotool, x11-apps (xwd) and imagemagick.
#
#   tools/picture/make-menu-picture.sh [BUILD_DIR]     (default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
app="$build/source/TelleranMaster_artefacts/Release/Standalone/Orvask Telleran Zephane Master"
out=$PWD/docs/pictures/menu.png
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Run inside the virtual display: positions are the window's at the screen's top left.
cat >"$scratch/steps.sh" <<STEPS
#!/usr/bin/env bash
set -e
HOME="$scratch/home" "$app" >/dev/null 2>&1 &
app_pid=\$!
sleep 6
xdotool windowmove "\$(xdotool search --name 'Zephane Master' | head -1)" 0 0
sleep 1
xdotool mousemove 300 330 click 3 sleep 1 mousemove 340 342 sleep 1 mousemove 420 342 sleep 0.6 \
    mousemove 560 385 sleep 0.8 click 1 sleep 1
xdotool mousemove 440 325 mousedown 1 sleep 0.2 mousemove 440 315 sleep 0.2 mousemove 440 300 sleep 0.2 mouseup 1
sleep 1
xdotool mousemove 110 250 click 3
sleep 1.5
xwd -root -silent >"$scratch/screen.xwd"
kill \$app_pid
STEPS
chmod +x "$scratch/steps.sh"
xvfb-run -a -s "-screen 0 1600x900x24" "$scratch/steps.sh"
convert "xwd:$scratch/screen.xwd" -crop 1220x580+0+60 +repage "$out"
echo "wrote $out"
