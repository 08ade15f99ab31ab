#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it on the bundled sample work directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# Lets a compiler cache serve builds from other checkouts of the same sources.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZX_BUILD_TESTS=OFF -DZX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target Zorvanex make_sample_world
workdir="$root/sample"
[ -d "$workdir" ] || workdir="$root"
# The map module shows a world generated into the work directory.
if [ "$workdir" = "$root/sample" ]; then
  "$build/bin/make_sample_world" "$workdir/world"
fi
cd "$workdir"
exec "$build/bin/Zorvanex" "$@"
