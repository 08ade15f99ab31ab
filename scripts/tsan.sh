#!/usr/bin/env bash
# Builds the core tests with ThreadSanitizer (clang) in build/tsan and runs the threaded ones:
# posts from other threads into the event dispatcher, the logger's locking and the async worker.
# Extra arguments go to the test binary (for example --gtest_repeat=20).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/tsan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZX_TSAN=ON -DZX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${ZX_JOBS:-4}" --target test_core
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
exec "$build/tests/core/test_core" \
  --gtest_filter='EventDispatcherThreaded.*:LoggerThreaded.*:AsyncDispatcher.*' "$@"
