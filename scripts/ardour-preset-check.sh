#!/usr/bin/env bash
# Checks a product's presets in a real host: Debian's Ardour 7 (the `ardour` package), run
# headless through ardour7-lua on its "None (Dummy)" backend, with the installed plug-ins
# (~/.lv2, ~/.vst3 and the system folders).
#
#   LV2:  Ardour lists the bundle's presets; PRESET is among them; loading it sets PARAM-ID to
#         EXPECTED. Our parameters are patch properties that Ardour 7.3 does not read back, so
#         the value is read from the state the plug-in hands Ardour when the session is saved
#         (JUCE's state string, decoded). The parameter is first moved to the far end of its
#         range, and that move must read back too, so a pass cannot come from a default.
#   VST3: Ardour lists every .vstpreset file of the product (from ~/.vst3/presets/<vendor>/
#         <product>/ and the system preset folders) and PRESET among them when it has a file,
#         loads PRESET, and reads PARAM-ID back twice: Ardour's own (normalised) value, which it
#         refreshes from the plug-in after the load, and the value in the session's VST3 state.
#         Ardour 7.3 used to hang in that load (it holds its process lock while the plug-in's
#         setComponentState called back into it); a run stuck past 60 s is reported as a hang.
#         --no-vst3-load leaves the load out.
#
# Usage: scripts/ardour-preset-check.sh [--no-vst3-load] LV2-URI PRESET PARAM-ID EXPECTED [TOLERANCE]
#   e.g. scripts/ardour-preset-check.sh https://orvask.example/lv2/telleran-body Default weight 0
# Installs `ardour` with apt-get if it is missing. Exits non-zero when any check fails.
# A manual check for engineers; CI does not run it.
set -euo pipefail

vst3_load=1
case ${1:-} in
--no-vst3-load) vst3_load=0 && shift ;;
--vst3-load) shift ;; # the default now; the old spelling still works
esac
if (($# < 4 || $# > 5)); then
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 2
fi
uri=$1 preset=$2 param=$3 expected=$4 tolerance=${5:-0.0001}

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
lua_script=$here/ardour-preset-check.lua

"$here/install-dependencies.sh" ardour

# A home of its own: Ardour starts with an empty plug-in cache every time (a cache older than
# a rebuilt bundle hides the plug-in), and the engineer's Ardour settings stay untouched. The
# plug-in folders are the real ones, linked in.
work=$(mktemp -d "${TMPDIR:-/tmp}/ardour-preset-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
real_home=$HOME
mkdir -p "$work/home"
for dir in .lv2 .vst3; do
    if [[ -e $real_home/$dir ]]; then ln -s "$real_home/$dir" "$work/home/$dir"; fi
done
export HOME=$work/home

# Ardour's Lua interpreter prints its own start-up chatter; only our tagged lines are shown,
# and after a failure whatever Ardour or the plug-in complained about.
run_lua() {
    local log=$1
    shift
    local status=0
    timeout --kill-after=10 "$run_timeout" ardour7-lua -- "$lua_script" "$@" >"$log" 2>&1 || status=$?
    grep -E '^(INFO|PRESET|PASS|FAIL) |^Error:' "$log" || true
    if ((status != 0)); then
        grep -vE '^(INFO|PRESET|PASS|FAIL) |^Error:|Reasonable Synth' "$log" |
            grep -iE 'error|warn|assert|fail' | sed 's/^/   ardour: /' || true
    fi
    return "$status"
}

failed=0
run_timeout=120

echo "== LV2: $uri"
run_lua "$work/lv2.log" lv2 "$work/lv2-session" "$uri" "$preset" "$param" "$expected" "$tolerance" || failed=1
value_of() { sed -n "s/^$1=//p" "$work/lv2.log" | head -n 1; }
name=$(value_of NAME)
label=$(value_of LABEL)
read -r lower upper <<<"$(value_of RANGE)"

echo "== VST3: $name"
if [[ -z $name ]]; then
    echo "SKIP vst3: the LV2 run did not name the product"
    exit "$failed"
fi
bundle=
for dir in "$real_home/.vst3" /usr/local/lib/vst3 /usr/lib/vst3; do
    if [[ -d $dir/$name.vst3 ]]; then
        bundle=$dir/$name.vst3
        break
    fi
done
if [[ -z $bundle ]]; then
    echo "SKIP vst3: no bundle '$name.vst3' installed"
    exit "$failed"
fi

# Ardour only sees VST3 plug-ins its scanner has indexed (the GUI does this on start-up),
# keyed by the bundle's resolved path, which is how Ardour finds it through the linked folder.
LD_LIBRARY_PATH=/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
    /usr/lib/ardour7/ardour-vst3-scanner -q -f "$(realpath "$bundle")"

mapfile -t files < <(find "$real_home/.vst3/presets" /usr/share/vst3/presets /usr/local/share/vst3/presets \
    -path "*/$name/*.vstpreset" -type f 2>/dev/null | sort)
load_args=("$label" "${lower:-0}" "${upper:-1}" 0)
has_preset_file=0
for f in "${files[@]}"; do [[ $(basename "$f" .vstpreset) == "$preset" ]] && has_preset_file=1; done
((vst3_load && has_preset_file)) && load_args[3]=1
[[ ${load_args[3]} == 1 ]] && run_timeout=60

status=0
run_lua "$work/vst3.log" vst3 "$work/vst3-session" "$name" "$preset" "$param" "$expected" "$tolerance" \
    "${load_args[@]}" || status=$?
if ((status == 124 || status == 137)); then
    echo "FAIL vst3: Ardour hung loading '$preset' (no answer within $run_timeout s)"
    failed=1
elif ((status != 0)); then
    failed=1
fi

if ((${#files[@]} == 0)); then
    echo "SKIP vst3: no .vstpreset files for '$name' installed"
else
    for f in "${files[@]}"; do
        label_of_file=$(basename "$f" .vstpreset)
        if grep -qF "PRESET vst3: $label_of_file  (" "$work/vst3.log"; then
            echo "PASS vst3: listed '$label_of_file' ($f)"
        else
            echo "FAIL vst3: Ardour does not list $f (expected under <root>/<vendor>/$name/)"
            failed=1
        fi
    done
    # JUCE's "Default" is its program preset: LV2 lists it, a single-program VST3 has none.
    if ((!has_preset_file)) && [[ $preset == Default ]]; then
        echo "INFO vst3: no 'Default.vstpreset' (JUCE's program preset exists for LV2 only)"
    elif ((!has_preset_file)); then
        echo "FAIL vst3: no '$preset.vstpreset' among the product's preset files"
        failed=1
    fi
fi

((failed)) && echo "RESULT: FAILED" || echo "RESULT: ok"
exit "$failed"
