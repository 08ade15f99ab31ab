#!/bin/sh
# Runs one Windows test program whole under Wine, on an X server of its own, and exits with its
# status; GoogleTest's XML report goes to the run's folder for tests/support/winsummary.sh.
#   winerun.sh RUNS_DIR PROGRAM.exe [ARGUMENT...]
# Every run has its own WINEPREFIX and HOME under RUNS_DIR (the prefix's Desktop and Documents
# link to HOME), copied from a template prefix made once and kept while its key holds.
# Wine's output goes to a file and is printed afterwards: a Wine service inherits its outputs
# and would hold a pipe open after the program ends.
set -u

if [ "$#" -lt 2 ]; then
    echo "usage: $0 RUNS_DIR PROGRAM.exe [ARGUMENT...]" >&2
    exit 2
fi
runs=$(mkdir -p "$1" && cd "$1" && pwd) || exit 1
program=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

# The run's folder is named after the program and, when it has arguments, them and the
# environment (runs of one program with the same arguments on other driver settings are other
# runs); its status file holds the exit status of every run, one that fails before the program
# starts too.
name=$(basename "$program" .exe)
if [ "$#" -gt 0 ]; then
    name="$name-$({ printf '%s\n' "$@"; env | LC_ALL=C sort; } | sha256sum | cut -c1-8)"
fi
run="$runs/$name"
rm -rf "$run"
mkdir -p "$run/home"
trap 'echo "$?" >"$run/status"' EXIT

# The template: a prefix made by the tree's one rule (scripts/lib/wine.sh), by one run while the
# others wait for it, and made again when Wine or the environment of scripts/lib/wine.env changes.
zx_lib="$here/../../scripts/lib"
# shellcheck source=scripts/lib/wine.sh
. "$zx_lib/wine.sh"
template="$runs/template"
zx_wine_prefix "$template" || exit 1

# Windows' own folder (system32 alone is over 600 MB) is shared with the template through hard
# links: a program never writes there. Everything else is the run's own copy.
mkdir -p "$run/prefix/drive_c"
find "$template/prefix" "$template/prefix/drive_c" -mindepth 1 -maxdepth 1 | while read -r entry; do
    case ${entry#"$template/prefix/"} in
    drive_c) ;;
    drive_c/windows) cp -al "$entry" "$run/prefix/drive_c/" ;;
    *) cp -a "$entry" "$run/prefix/${entry#"$template/prefix/"}" ;;
    esac
done
# The copied prefix's links into the template's HOME now point into this run's HOME.
find "$run/prefix/drive_c/users" -type l | while read -r entry; do
    target=$(readlink "$entry")
    case $target in
    "$template/home"*) ln -sfn "$run/home${target#"$template/home"}" "$entry" ;;
    esac
done
zx_wine_environment
WINEPREFIX="$run/prefix"
HOME="$run/home"
export WINEPREFIX HOME

# The prefix's wineserver and services end with the program (a kept server starts nothing faster
# in a prefix of one program's). Wine sees the build tree through its drive Z:.
ZX_RUN=$run
export ZX_RUN
run_once() {
    sh "$here/privatedisplay.sh" sh -c '
        wine "$@" >"$ZX_RUN/output.txt" 2>&1 </dev/null
        status=$?
        wineserver -k >/dev/null 2>&1 </dev/null
        exit "$status"
    ' winerun "$program" "--gtest_output=xml:Z:$run/result.xml" "$@"
}
run_once "$@"
status=$?
# Every test program writes GoogleTest's header first: a failed run that wrote nothing at all never
# got to the program (Wine's start failed, seen now and then on a loaded machine). It runs once more,
# and says so.
if [ "$status" -ne 0 ] && [ ! -s "$run/output.txt" ]; then
    echo "$0: $name ended with status $status before it wrote anything; running it once more" >&2
    run_once "$@"
    status=$?
fi
cat "$run/output.txt" 2>/dev/null
exit "$status"
