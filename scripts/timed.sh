# Sourced by the build and test scripts. `timed NAME COMMAND...` runs COMMAND and, when
# TELLERAN_STAGE_LOG names a file (as .ci/run sets it), adds a line with NAME and its wall time,
# so a run can say at its end what each stage cost.
timed() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    if [[ -n ${TELLERAN_STAGE_LOG:-} ]]; then
        local seconds=$((SECONDS - start))
        printf '%-58s %3d:%02d%s\n' "$name" $((seconds / 60)) $((seconds % 60)) \
            "$( ((status == 0)) || echo "  (failed)")" >>"$TELLERAN_STAGE_LOG"
    fi
    return "$status"
}
