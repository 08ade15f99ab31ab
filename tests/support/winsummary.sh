#!/bin/sh
# Counts the test cases of the Windows test runs in RUNS_DIR (made by winerun.sh) from their
# GoogleTest XML reports, names the failed ones and ends with the line
#   windows: N passed, N failed[, N skipped]
# A program that failed without a failed test in its report (a crash, no report at all) counts
# as one failed test, and so does each PROGRAM named that did not run at all (one that did not
# build). Exits non-zero when anything failed or nothing ran.
#   winsummary.sh RUNS_DIR [PROGRAM...]
set -u
runs=${1:?usage: winsummary.sh RUNS_DIR [PROGRAM...]}
shift

# One report: "F <test>" for each failed test case, then "C <passed> <failed> <skipped>".
count_report() {
    awk '
        function attr(key) {
            if (match($0, " " key "=\"[^\"]*\"")) return substr($0, RSTART + length(key) + 3, RLENGTH - length(key) - 4)
            return ""
        }
        function finish() {
            if (!open) return
            open = 0
            if (state == "notrun") return
            if (result == "skipped") skipped++
            else if (bad) { failed++; print "F " cls "." name }
            else passed++
        }
        /^    <testcase / {
            finish()
            name = attr("name"); cls = attr("classname"); state = attr("status"); result = attr("result")
            open = 1; bad = 0
            if ($0 ~ /\/>[ \t\r]*$/) finish()
            next
        }
        /^      <(failure|error)[ >]/ { bad = 1 }
        /^    <\/testcase>/ { finish() }
        END { finish(); print "C", passed + 0, failed + 0, skipped + 0 }
    ' "$1"
}

passed=0 failed=0 skipped=0
for status_file in "$runs"/*/status; do
    [ -f "$status_file" ] || continue
    run=$(dirname "$status_file")
    program=$(basename "$run")
    status=$(cat "$status_file")
    run_failed=0
    if [ -f "$run/result.xml" ]; then
        while read -r kind a b c; do
            case $kind in
            F) echo "windows: FAILED $program: $a" ;;
            C) passed=$((passed + a)) run_failed=$b skipped=$((skipped + c)) ;;
            esac
        done <<REPORT
$(count_report "$run/result.xml")
REPORT
    fi
    if [ "$status" != 0 ] && [ "$run_failed" -eq 0 ]; then
        echo "windows: FAILED $program: the program ended with status $status outside its tests (see $run/output.txt)"
        run_failed=1
    fi
    failed=$((failed + run_failed))
done

for program in "$@"; do
    if [ ! -f "$runs/$program/status" ]; then
        echo "windows: FAILED $program: the program did not run (it was not built)"
        failed=$((failed + 1))
    fi
done

line="windows: $passed passed, $failed failed"
[ "$skipped" -gt 0 ] && line="$line, $skipped skipped"
echo "$line"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
