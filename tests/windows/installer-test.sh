#!/usr/bin/env bash
# The Windows installer as an administrator runs it, silently, in a Wine folder of its own:
#   installer-test.sh <setup.exe> <its version> <scratch folder>
# A product chosen on the command line comes alone; an install puts every chosen bundle and preset
# where hosts and the renderer look, the renderer finds the installed Body by name and renders, the
# system lists it once; an install over it keeps one entry; the uninstall removes exactly what it
# installed, leaving a preset the user saved.
set -euo pipefail
setup=$1
version=$2
scratch=$3
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$scratch" && mkdir -p "$scratch"
# Wine starts an .exe given by its Unix path only when it is marked executable.
cp "$1" "$scratch/setup.exe" && chmod +x "$scratch/setup.exe"
setup="$scratch/setup.exe"
env -u DISPLAY wineboot --init >/dev/null 2>&1 || true
wineserver --wait

drive="$WINEPREFIX/drive_c"
vst3="$drive/Program Files/Common Files/VST3"
presets="$drive/ProgramData/VST3 Presets/Orvask"
app="$drive/Program Files/Orvask/Telleran"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvask Telleran'
failures=0
check() { # what, then a command that must succeed
    local what=$1
    shift
    if "$@" >/dev/null 2>&1; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
run() { env -u DISPLAY wine "$@"; wineserver --wait; }
entries() { env -u DISPLAY wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null | grep -c 'Orvask Telleran' || true; }

# The installer's own option picks the products: Sheen alone, without the Body ticked by default.
run "$setup" /S "/PRODUCTS=Sheen"
check "Sheen chosen alone" test -f "$vst3/Orvask Telleran Sheen.vst3/Contents/x86_64-win/Orvask Telleran Sheen.vst3"
check "Body not chosen" test ! -e "$vst3/Orvask Telleran Body.vst3"

# A silent install as it comes: Body ticked, and the renderer.
run "$setup" /S
check "Body's bundle" test -f "$vst3/Orvask Telleran Body.vst3/Contents/x86_64-win/Orvask Telleran Body.vst3"
check "Body's presets" test -f "$presets/Orvask Telleran Body/Heavy Bottom.vstpreset"
check "no other product" test ! -e "$vst3/Orvask Telleran Tape.vst3"
check "the renderer and its manual" test -f "$app/telleran-render.exe" -a -f "$app/telleran-render.txt"
check "the renderer finds Body by name and renders" \
    run "C:\\Program Files\\Orvask\\Telleran\\telleran-render.exe" --plugin Body --seconds 1 --set weight=0.5 \
    --output "Z:${scratch//\//\\}\\after.wav"
check "its render" test -s "$scratch/after.wav"
check "the system's list has it" bash -c "env -u DISPLAY wine reg query '$key' /v DisplayVersion | grep -q '$version'"
check "with its publisher and size" bash -c "env -u DISPLAY wine reg query '$key' | grep -q Publisher && env -u DISPLAY wine reg query '$key' | grep -q EstimatedSize"

# The same again, over it, with two products chosen on the command line.
run "$setup" /S "/PRODUCTS=Body,Tape"
check "one entry after a second install" test "$(entries)" = 1
check "still its version" bash -c "env -u DISPLAY wine reg query '$key' /v DisplayVersion | grep -q '$version'"
check "Tape chosen" test -f "$vst3/Orvask Telleran Tape.vst3/Contents/x86_64-win/Orvask Telleran Tape.vst3"
check "Attack not chosen" test ! -e "$vst3/Orvask Telleran Attack.vst3"

# A preset the user saved, then the uninstall.
echo "mine" >"$presets/Orvask Telleran Body/My Own.vstpreset"
run "C:\\Program Files\\Orvask\\Telleran\\uninstall.exe" /S "_?=C:\\Program Files\\Orvask\\Telleran"
rm -f "$app/uninstall.exe" # an uninstaller run in place cannot remove itself
check "bundles removed" test ! -e "$vst3/Orvask Telleran Body.vst3" -a ! -e "$vst3/Orvask Telleran Tape.vst3" \
    -a ! -e "$vst3/Orvask Telleran Sheen.vst3"
check "factory presets removed" test ! -e "$presets/Orvask Telleran Body/Heavy Bottom.vstpreset" -a ! -e "$presets/Orvask Telleran Tape"
check "the user's preset kept" test -f "$presets/Orvask Telleran Body/My Own.vstpreset"
check "the renderer removed" test ! -e "$app/telleran-render.exe"
check "no entry left" test "$(entries)" = 0

echo "$failures failed"
test "$failures" -eq 0
