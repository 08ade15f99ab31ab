#!/bin/sh
# Runs one Linux test program of the Windows suite, one that drives the Windows programs under
# Wine itself, on an X server of its own, and exits with its status; GoogleTest's XML report goes
# to the run's folder beside the Windows programs' (winerun.sh) for tests/support/winsummary.sh.
#   linuxrun.sh RUNS_DIR PROGRAM [ARGUMENT...]
# Without the program (the Linux suite's build is not there) it says so and runs nothing, as the
# played-sample tests skip without that build's sample programs.
set -u

if [ "$#" -lt 2 ]; then
    echo "usage: $0 RUNS_DIR PROGRAM [ARGUMENT...]" >&2
    exit 2
fi
runs=$(mkdir -p "$1" && cd "$1" && pwd) || exit 1
program=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

run="$runs/$(basename "$program")"
rm -rf "$run"
mkdir -p "$run"
trap 'echo "$?" >"$run/status"' EXIT

if [ ! -x "$program" ]; then
    echo "$0: skipped: the Linux suite's $program is not built (scripts/test.sh --linux builds it)"
    exit 0
fi
sh "$here/privatedisplay.sh" "$program" "--gtest_output=xml:$run/result.xml" "$@" >"$run/output.txt" 2>&1 </dev/null
status=$?
cat "$run/output.txt"
exit "$status"
