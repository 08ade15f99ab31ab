#!/usr/bin/env bash
# Builds the core and network tests with ThreadSanitizer (clang) in build/tsan and runs the
# threaded ones: posts from other threads into the event dispatcher, the logger's locking and
# the async worker, then every network test (their loopback servers run on threads of their own).
# Extra arguments go to both test binaries (for example --gtest_repeat=20).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/tsan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZX_TSAN=ON -DZX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${ZX_JOBS:-4}" --target test_core test_net
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
"$build/tests/core/test_core" \
  --gtest_filter='EventDispatcherThreaded.*:LoggerThreaded.*:AsyncDispatcher.*' "$@"
exec "$build/tests/net/test_net" "$@"
