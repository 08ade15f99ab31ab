#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it on the bundled sample work directory.
# With the sample, the sample's game server starts too, on 127.0.0.1: the client's login window
# holds its account, so Enter logs in; Quit in the game menu or closing the window stops both.
#   scripts/run.sh [--windows] [CLIENT ARGUMENT...]
# --windows builds the Windows client instead and runs it under Wine, in a Wine prefix of its own
# inside the build tree; the sample's tools and game server stay the Linux programs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
windows=0
if [ "${1:-}" = "--windows" ]; then
  windows=1
  shift
fi
build="$root/build/release"
winbuild="$root/build/windows-release"
# A client allows no second one of the same user beside it (under Wine: in the same prefix).
running=()
[ "$windows" -eq 1 ] && running=("$winbuild/wine/prefix")
if "$root/scripts/client-running.sh" "${running[@]}"; then
  echo "A Zorvanex client of this user is already running, and only one runs at a time." >&2
  echo "Close that client (Escape, then Quit), then start this again." >&2
  exit 1
fi
"$root/scripts/setup.sh"
# Lets a compiler cache serve builds from other checkouts of the same sources.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# ZX_JOBS caps the build jobs where several builds share one machine.
jobs=${ZX_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZX_BUILD_TESTS=OFF -DZX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target Zorvanex make_sample_world make_sample_fonts sample_game_server
client=("$build/bin/Zorvanex")
if [ "$windows" -eq 1 ]; then
  ZX_WINDEPS_JOBS=${ZX_WINDEPS_JOBS:-$jobs} "$root/scripts/windeps.sh"
  cmake -S "$root" -B "$winbuild" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZX_BUILD_TESTS=OFF -DZX_BUILD_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" >/dev/null
  cmake --build "$winbuild" -j "$jobs" --target Zorvanex
  source "$root/scripts/wine-prefix.sh" "$winbuild/wine"
  client=(wine "$winbuild/bin/Zorvanex.exe")
fi
workdir="$root/sample"
if [ ! -d "$workdir" ]; then
  cd "$root"
  exec "${client[@]}" "$@"
fi

# The world and the fonts are generated into the work directory; both take well under a second.
"$build/bin/make_sample_world" "$workdir/world"
"$build/bin/make_sample_fonts" "$workdir/fonts"

# The server's test CA and its certificate for 127.0.0.1, made once; the client trusts the CA
# alone, from its work directory.
pki="$build/sample-pki"
"$root/scripts/sample-pki.sh" "$pki"
cp "$pki/ca.pem" "$workdir/transport-ca.pem"

# The server prints its port and the public half of this run's login key first.
# The last run's log goes first: until the new server opens it, it would tell the old port and key.
log="$build/sample-game-server.log"
rm -f "$log"
"$build/bin/sample_game_server" "$pki/server.pem" "$pki/server.key" >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -qs '^rsa ' "$log" && break
  kill -0 "$server" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.1
done
port=$(awk '/^port /{print $2}' "$log")
rsa=$(awk '/^rsa /{print $2}' "$log")
[ -n "$port" ] && [ -n "$rsa" ] || { echo "the sample's game server did not start" >&2; cat "$log" >&2; exit 1; }

cd "$workdir"
status=0
"${client[@]}" --game-port "$port" --game-rsa "$rsa" "$@" || status=$?
exit "$status"
