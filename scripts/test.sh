#!/usr/bin/env bash
# Installs what is missing, then runs a test suite, or both:
#   Linux: everything built with AddressSanitizer and UndefinedBehaviorSanitizer (with clang, so
#     the fuzz targets build too), every test through CTest;
#   Windows: the cross build (dependencies from scripts/windeps.sh), every test program whole
#     under Wine, ending with the line "windows: N passed, N failed" counting test cases.
#   scripts/test.sh [--linux | --windows | --all] [CTEST ARGUMENT...]
# Without a choice the default halves below run, in that order; --all runs both.
# The exit status is non-zero when a suite that ran fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
default_halves=(linux windows)
halves=("${default_halves[@]}")
case ${1:-} in
--linux) halves=(linux) && shift ;;
--windows) halves=(windows) && shift ;;
--all) halves=(linux windows) && shift ;;
esac
"$root/scripts/setup.sh"
# Every tracked C++ source is in the tree's one code format.
"$root/scripts/checkformat.sh"
# Lets a compiler cache serve builds from other checkouts of the same sources.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# ZX_JOBS caps the build and test jobs where several builds share one machine.
jobs=${ZX_JOBS:-$(nproc)}

linux() {
  local build="$root/build/test"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZX_SANITIZE=ON -DZX_FUZZ=ON >/dev/null || return 1
  cmake --build "$build" -j "$jobs" || return 1
  (
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    cd "$build" && ctest -j "$jobs" --output-on-failure "$@"
  )
}

windows() {
  local build="$root/build/windows" built=0 tested=0
  ZX_WINDEPS_JOBS=${ZX_WINDEPS_JOBS:-$jobs} "$root/scripts/windeps.sh" || return 1
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" >/dev/null || return 1
  # Whatever builds is tested even when some program does not.
  cmake --build "$build" -j "$jobs" -- -k 0 || built=$?
  # Only this run's reports are counted; the template prefix is kept.
  find "$build/wine" -mindepth 1 -maxdepth 1 ! -name template ! -name template.lock \
    -exec rm -rf {} + 2>/dev/null || true
  (cd "$build" && ctest -j "$jobs" --output-on-failure "$@") || tested=$?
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
  "$half" "$@" || status=1
done
exit "$status"
