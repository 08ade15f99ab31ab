#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it on the bundled sample work directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZX_BUILD_TESTS=OFF -DZX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target Zorvanex
workdir="$root/sample"
[ -d "$workdir" ] || workdir="$root"
cd "$workdir"
exec "$build/bin/Zorvanex" "$@"
