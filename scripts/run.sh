#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it on the bundled sample work directory.
# With the sample, the sample's game server starts too, on 127.0.0.1: the client's login window
# holds its account, so Enter logs in; Quit in the game menu or closing the window stops both.
#   scripts/run.sh [--windows] [CLIENT ARGUMENT...]
# --windows builds the Windows client instead and runs it under Wine, in a Wine prefix of its own
# inside the build tree; the sample's tools and game server stay the Linux programs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/common.sh"
windows=0
if [ "${1:-}" = "--windows" ]; then
  windows=1
  shift
fi
build="$root/build/release"
winbuild="$root/build/windows-release"
# A client allows no second one of the same user beside it (under Wine: in the same prefix).
zx_exit_if_a_client_runs "$windows" "$winbuild/wine" \
  "A Zorvanex client of this user is already running, and only one runs at a time." \
  "Close that client (Escape, then Quit), then start this again."
"$root/scripts/setup.sh"
zx_build_environment
zx_configure_programs "$build"
cmake --build "$build" -j "$zx_jobs" --target Zorvanex make_sample_world make_sample_fonts sample_game_server
client=("$build/bin/Zorvanex")
if [ "$windows" -eq 1 ]; then
  zx_windeps
  zx_configure_windows_programs "$winbuild"
  cmake --build "$winbuild" -j "$zx_jobs" --target Zorvanex
  zx_wine_start "$winbuild/wine"
  client=(wine "$winbuild/bin/Zorvanex.exe")
fi
workdir="$root/sample"
if [ ! -d "$workdir" ]; then
  cd "$root"
  exec "${client[@]}" "$@"
fi

pki="$build/sample-pki"
zx_prepare_sample "$build/bin" "$workdir" "$pki"
trap zx_stop_servers EXIT
zx_start_game_server "$build/bin" "$pki" "$build/sample-game-server.log"

cd "$workdir"
status=0
"${client[@]}" --game-port "$zx_game_port" --game-rsa "$zx_game_rsa" "$@" || status=$?
exit "$status"
