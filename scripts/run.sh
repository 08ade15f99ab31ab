#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it on the bundled sample work directory.
# With the sample, the sample's game server starts too, on 127.0.0.1: the client's login window
# holds its account, so Enter logs in; Quit in the game menu or closing the window stops both.
# --windows builds the Windows client instead and runs it under Wine, in a Wine prefix of its own
# inside the build tree; the sample's tools and game server stay the Linux programs. --help
# prints the usage below.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/common.sh"

usage() {
  cat <<'USAGE'
Usage: scripts/run.sh [--windows] [--quit-after MILLISECONDS]
Builds the client and starts it on the sample work directory, with the sample's game server on
127.0.0.1: Enter in the login window logs in to it; quitting the client stops both.
  --windows                  the Windows client, cross-built with mingw-w64 and run under Wine
  --quit-after MILLISECONDS  the client ends by itself that long after it has started
  -h, --help                 this text
ZX_JOBS sets how many build jobs run at once (one per processor otherwise).
USAGE
}

# Every argument is checked before anything is installed, built or started: a word the client
# does not read would only reach its log.
windows=0
client_options=()
while [ "$#" -gt 0 ]; do
  argument=$1
  shift
  case $argument in
  -h | --help) usage && exit 0 ;;
  --windows) windows=1 ;;
  --quit-after)
    [ "$#" -gt 0 ] || zx_refuse "--quit-after needs a number of milliseconds"
    [[ $1 =~ ^[0-9]+$ ]] || zx_refuse "invalid value \"$1\" for --quit-after: a number of milliseconds"
    client_options+=("$argument" "$1")
    shift
    ;;
  --game-port | --game-rsa) zx_refuse "the script gives the client $argument: that of the sample's game server" ;;
  -*) zx_refuse "unknown option \"$argument\"" ;;
  *) zx_refuse "unexpected argument \"$argument\"" ;;
  esac
done

build="$root/build/release"
winbuild="$root/build/windows-release"
# A client allows no second one of the same user beside it (under Wine: in the same prefix).
zx_exit_if_a_client_runs "$windows" "$winbuild/wine" \
  "A Zorvanex client of this user is already running, and only one runs at a time." \
  "Close that client (Escape, then Quit), then start this again."
"$root/scripts/setup.sh"
zx_build_environment
zx_configure_programs "$build"
# The sample's tools and game server are the Linux programs for either client.
targets=(make_sample_world make_sample_fonts sample_game_server)
[ "$windows" -eq 1 ] || targets+=(Zorvanex)
cmake --build "$build" -j "$zx_jobs" --target "${targets[@]}"
client=("$build/bin/Zorvanex")
if [ "$windows" -eq 1 ]; then
  zx_windeps --programs
  zx_configure_windows_programs "$winbuild"
  cmake --build "$winbuild" -j "$zx_jobs" --target Zorvanex
  zx_wine_start "$winbuild/wine"
  client=(wine "$winbuild/bin/Zorvanex.exe")
fi
workdir="$root/sample"
if [ ! -d "$workdir" ]; then
  cd "$root"
  exec "${client[@]}" "${client_options[@]}"
fi

pki="$build/sample-pki"
zx_prepare_sample "$build/bin" "$workdir" "$pki"
trap zx_stop_servers EXIT
zx_start_game_server "$build/bin" "$pki" "$build/sample-game-server.log"

# The server's port and login key reach the sample through the environment: the key's 600 digits
# would fill the client's log of its startup options.
cd "$workdir"
status=0
ZX_GAME_PORT=$zx_game_port ZX_GAME_RSA=$zx_game_rsa "${client[@]}" "${client_options[@]}" || status=$?
exit "$status"
