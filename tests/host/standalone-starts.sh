#!/usr/bin/env bash
# A standalone product must start and keep running (here for 3 seconds, then it is stopped).
# Needs a display: the test command runs under xvfb-run.
app="$1"
timeout -s TERM 3 "$app" >/dev/null 2>&1
status=$?
if [ "$status" -eq 124 ]; then
    echo "still running after 3 s: $app"
    exit 0
fi
echo "exited early with status $status: $app"
exit 1
