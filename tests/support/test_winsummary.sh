#!/bin/sh
# winsummary.sh counts test cases from GoogleTest reports, not programs, and counts a program
# that failed outside its tests (a crash, no report) as one failure.
set -u
here=$(cd "$(dirname "$0")" && pwd)
runs=$(mktemp -d "${TMPDIR:-/tmp}/winsummary.XXXXXX")
trap 'rm -rf "$runs"' EXIT
failures=0

# run NAME STATUS [REPORT]: a finished run as winerun.sh leaves it.
run() {
    mkdir -p "$runs/$1"
    echo "$2" >"$runs/$1/status"
    [ -n "${3:-}" ] && printf '%s\n' "$3" >"$runs/$1/result.xml"
    return 0
}
# expect OUTPUT STATUS [PROGRAM...]: what the summary of the runs, expecting those programs, says.
expect() {
    wanted=$1 wanted_status=$2
    shift 2
    output=$(sh "$here/winsummary.sh" "$runs" "$@")
    status=$?
    if [ "$output" != "$wanted" ] || [ "$status" -ne "$wanted_status" ]; then
        printf 'expected (status %s):\n%s\ngot (status %s):\n%s\n' "$wanted_status" "$wanted" "$status" "$output"
        failures=$((failures + 1))
    fi
}
case_line() { echo "    <testcase name=\"$1\" status=\"$2\" result=\"$3\" time=\"0\" classname=\"$4\"$5"; }

expect "windows: 0 passed, 0 failed" 1

run test_a 0 "$(case_line One run completed A ' />'; case_line Two run completed A ' />')"
expect "windows: 2 passed, 0 failed" 0
expect "windows: FAILED test_z: the program did not run (it was not built)
windows: 2 passed, 1 failed" 1 test_a test_z

run test_b 1 "$(
    case_line Pass run completed B ' />'
    case_line Fail run completed B '>'
    echo '      <failure message="x" type=""><![CDATA[    <testcase name="Inside" a failure text'
    echo ']]></failure>'
    echo '    </testcase>'
    case_line Skip run skipped B '>'
    echo '      <skipped message="no"><![CDATA[no]]></skipped>'
    echo '    </testcase>'
    case_line DISABLED_Off notrun suppressed B ' />'
)"
run test_c 139
run test_d 3 "$(case_line Only run completed D ' />')"
expect "windows: FAILED test_b: B.Fail
windows: FAILED test_c: the program ended with status 139 outside its tests (see $runs/test_c/output.txt)
windows: FAILED test_d: the program ended with status 3 outside its tests (see $runs/test_d/output.txt)
windows: 4 passed, 3 failed, 1 skipped" 1

[ "$failures" -eq 0 ] && echo "winsummary: all cases passed"
[ "$failures" -eq 0 ]
