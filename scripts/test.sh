#!/usr/bin/env bash
# Installs what is missing, then runs a test suite, or both:
#   Linux: everything built with AddressSanitizer and UndefinedBehaviorSanitizer (with clang, so
#     the fuzz targets build too), every test through CTest;
#   Windows: the cross build (dependencies from scripts/windeps.sh), every test program whole
#     under Wine, ending with the line "windows: N passed, N failed" counting test cases.
# The exit status is non-zero when a suite that ran fails; --help prints the usage below.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/common.sh"

usage() {
  cat <<'EOF'
Usage: scripts/test.sh [--linux | --windows | --all] [CTEST-OPTION...]
Installs what is missing, then runs the Linux suite (everything built with AddressSanitizer and
UndefinedBehaviorSanitizer, every test through CTest), then the Windows suite (the cross build,
every test program under Wine, ending with "windows: N passed, N failed").
  --linux     the Linux suite alone
  --windows   the Windows suite alone
  --all       both, Linux first (as without a choice)
  -h, --help  this text
CTest's options for choosing and running tests go to each suite's ctest, for instance -R REGEX,
-E REGEX, -L REGEX, -j N, -V, --stop-on-failure, --repeat until-fail:N, --timeout SECONDS.
ZX_JOBS sets how many build and test jobs run at once (one per processor otherwise).
EOF
}

# CTest's options for choosing and running tests (those of the ctest that setup.sh installs), by
# what follows them: nothing, a value, or a value when the next word is no option. CTest itself
# passes over an option it does not know and runs every test.
declare -A ctest_options=()
for option in --progress -V --verbose -VV --extra-verbose --debug --output-on-failure --stop-on-failure \
  -F -Q --quiet -N --show-only -U --union --rerun-failed --schedule-random --print-labels \
  --no-label-summary --no-subproject-summary; do
  ctest_options[$option]=none
done
for option in -C --build-config --test-output-size-passed --test-output-size-failed \
  --test-output-truncation -j --parallel -O --output-log --output-junit -L --label-regex -R \
  --tests-regex -E --exclude-regex -LE --label-exclude -FA --fixture-exclude-any -FS \
  --fixture-exclude-setup -FC --fixture-exclude-cleanup --repeat --repeat-until-fail --max-width \
  --resource-spec-file --timeout --stop-time --test-load; do
  ctest_options[$option]=value
done
for option in -I --tests-information --interactive-debug-mode; do
  ctest_options[$option]=optional
done
# The forms with the value joined to the option.
ctest_joined='^(-j[0-9]+|--show-only=(human|json-v1)|--no-tests=(error|ignore))$'

# Every argument is checked before anything is installed or built.
default_halves=(linux windows)
choice=
ctest_arguments=()
while [ "$#" -gt 0 ]; do
  argument=$1
  shift
  case $argument in
  -h | --help) usage && exit 0 ;;
  --linux | --windows | --all)
    [ -z "$choice" ] || [ "$choice" = "$argument" ] || zx_refuse "choose one of --linux, --windows and --all"
    choice=$argument
    continue
    ;;
  esac
  ctest_arguments+=("$argument")
  case ${ctest_options[$argument]:-} in
  none) ;;
  value)
    [ "$#" -gt 0 ] || zx_refuse "ctest's $argument needs a value"
    ctest_arguments+=("$1")
    shift
    ;;
  optional)
    if [ "$#" -gt 0 ] && [[ $1 != -* ]]; then
      ctest_arguments+=("$1")
      shift
    fi
    ;;
  *)
    [[ $argument =~ $ctest_joined ]] && continue
    [[ $argument == -* ]] || zx_refuse "unexpected argument \"$argument\""
    for option in "${argument%%=*}" "${argument:0:2}"; do
      [ "${ctest_options[$option]:-}" = value ] &&
        zx_refuse "ctest's $option takes its value as the next word: \"$argument\""
    done
    zx_refuse "unknown option \"$argument\": neither the script's nor one of ctest's options for running tests"
    ;;
  esac
done
case $choice in
--linux) halves=(linux) ;;
--windows) halves=(windows) ;;
*) halves=("${default_halves[@]}") ;;
esac

# The Linux half's build; the Windows half's played-sample tests log in to its sample game
# server, started through Wine, and its demo test drives the Windows launcher's demo.
linux_build="$root/build/test"
sample_programs=(sample_game_server make_sample_world make_sample_fonts)
if [ "${halves[*]}" = windows ]; then
  for program in "${sample_programs[@]}"; do
    if [ ! -x "$linux_build/bin/$program" ]; then
      echo "windows: the played-sample tests will be skipped: they need the Linux half's ${sample_programs[*]} in build/test/bin (scripts/test.sh --linux builds them)"
      break
    fi
  done
  [ -x "$linux_build/tests/launcher/demo/test_launcher_demo" ] ||
    echo "windows: the launcher demo's test will be skipped: it is the Linux half's test_launcher_demo (scripts/test.sh --linux builds it)"
fi

"$root/scripts/setup.sh"
# Every tracked C++ source is in the tree's one code format.
"$root/scripts/checkformat.sh"
zx_build_environment

# The halves, called through "$half" below.
# shellcheck disable=SC2317
linux() {
  local build=$linux_build
  zx_configure "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZX_SANITIZE=ON -DZX_FUZZ=ON || return 1
  cmake --build "$build" -j "$zx_jobs" || return 1
  (
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    cd "$build" && ctest -j "$zx_jobs" --output-on-failure "$@"
  )
}

# shellcheck disable=SC2317
windows() {
  local build="$root/build/windows" built=0 tested=0
  zx_windeps || return 1
  zx_configure_windows "$build" -DZX_LINUX_BUILD_DIR="$linux_build" || return 1
  # Whatever builds is tested even when some program does not.
  cmake --build "$build" -j "$zx_jobs" -- -k 0 || built=$?
  # Only this run's reports are counted; the template prefix is kept.
  find "$build/wine" -mindepth 1 -maxdepth 1 ! -name template ! -name template.lock \
    -exec rm -rf {} + 2>/dev/null || true
  (cd "$build" && ctest -j "$zx_jobs" --output-on-failure "$@") || tested=$?
  [ "$built" -eq 0 ] || echo "windows: the build failed (see above): its programs did not run"
  # Every test program this run meant to start, so that one that did not build counts as failed.
  local programs
  programs=$(cd "$build" && ctest -N "$@" | sed -n 's/^ *Test *#[0-9]*: windows\.//p')
  # shellcheck disable=SC2086 # one word a program
  "$root/tests/support/winsummary.sh" "$build/wine" $programs && [ "$built" -eq 0 ] && [ "$tested" -eq 0 ]
}

# Each half runs whatever the other's result: errexit does not hold inside them.
status=0
for half in "${halves[@]}"; do
  "$half" "${ctest_arguments[@]}" || status=1
done
exit "$status"
