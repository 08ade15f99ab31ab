#!/usr/bin/env bash
# Tries the launcher against a release server of our own on this machine. It builds a launcher
# that trusts a local signing key (made on the first run and kept in the build folder), makes a
# signed release of the client and the sample work directory, serves it over HTTPS on 127.0.0.1
# and starts the sample's game server, then opens the launcher window on a fresh installation
# folder: INSTALL, then PLAY starts the installed client, which connects to the sample's game
# server and waits in its login window, where Enter logs in. The run ends when the client is
# closed, and that fresh folder goes with it. --help prints the usage below.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/common.sh"

usage() {
  cat <<'EOF'
Usage: scripts/run-launcher.sh [--windows] [LAUNCHER-FLAG...]
Serves a signed release of the client and the sample on 127.0.0.1, starts the sample's game
server and runs the launcher on an installation folder; without launcher flags it opens its
window. An installed client always plays on the game server of the run that starts it.
  --windows   the Windows launcher and client, cross-built with mingw-w64 and run under Wine
  -h, --help  this text
Environment: ZX_DEMO_ROOT, the installation folder, kept (otherwise a fresh one, removed when
the run ends); ZX_DEMO_BUILD, the build folder (build/launcher-demo); ZX_DEMO_PROGRAMS, a folder
that already holds Zorvanex, make_sample_world, make_sample_fonts, sample_game_server and
fake_release_server (and with --windows Zorvanex.exe, the Windows client); ZX_JOBS, the build
jobs.
The launcher's flags (the demo gives it -root itself, from ZX_DEMO_ROOT):
EOF
  launcher_usage
}

# The launcher's flags as its own usage lists them: name, kind (bool, int or string) and help.
launcher_flags=(
  "preview-dpi int operator layout preview: 96, 120 or 144 DPI"
  "preview-workarea string operator layout preview, e.g. 1366x728"
  "root string operator installation root (default: per-user Zorvane installation)"
  "install bool install signed runtime into an empty managed installation"
  "repair bool verify and repair using authenticated release metadata"
  "verify bool verify installed signed release"
  "update bool update installed release"
  "play bool verify and launch client; wait for clean exit"
  "result string write machine-readable result for local operator tests"
  "uninstall-cleanup bool remove authenticated installed runtime files; retain user data"
)

# The same text as the launcher's own --help.
launcher_usage() {
  local entry name kind help
  echo "Usage of ZorvanexLauncher:"
  for entry in "${launcher_flags[@]}"; do
    read -r name kind help <<<"$entry"
    [ "$kind" = bool ] && kind= || kind=" $kind"
    printf '  -%s%s\n    \t%s\n' "$name" "$kind" "$help"
  done
}

# The kind of a launcher flag; fails for a name the launcher does not know.
flag_kind() {
  local entry name kind help
  for entry in "${launcher_flags[@]}"; do
    read -r name kind help <<<"$entry"
    [ "$name" = "$1" ] && echo "$kind" && return 0
  done
  return 1
}

# The script's options and the launcher's flags, checked as the launcher checks them, before
# anything is built, started or made: a flag the launcher would refuse changes nothing.
windows=0
flags=()
declare -A chosen=()
while [ "$#" -gt 0 ]; do
  argument=$1
  shift
  case $argument in
  --windows) windows=1 && continue ;;
  # The launcher reads no flag after it.
  --) flags+=("$argument" "$@") && break ;;
  -*) ;;
  *) zx_refuse "unexpected argument \"$argument\"" ;;
  esac
  body=${argument#-}
  body=${body#-}
  case $body in "" | -* | =*) zx_refuse "bad flag syntax: $argument" ;; esac
  name=${body%%=*}
  case $name in h | help) usage && exit 0 ;; esac
  kind=$(flag_kind "$name") || zx_refuse "unknown option $argument: neither the script's nor the launcher's"
  [ "$name" = root ] && zx_refuse "the installation folder is ZX_DEMO_ROOT's: the demo gives the launcher -root"
  flags+=("$argument")
  if [ "$body" != "$name" ]; then
    value=${body#*=}
  elif [ "$kind" = bool ]; then
    value=true
  elif [ "$#" -gt 0 ]; then
    value=$1
    flags+=("$1")
    shift
  else
    zx_refuse "flag needs an argument: $argument"
  fi
  case $kind:$value in
  bool:true | bool:false | string:*) ;;
  int:*) [[ $value =~ ^[+-]?[0-9]+$ ]] || zx_refuse "invalid value \"$value\" for flag $argument" ;;
  *) zx_refuse "invalid boolean value \"$value\" for flag $argument" ;;
  esac
  chosen[$name]=$value
done
# Whether the launcher installs a release: its window may, and so do these flags, unless the
# clean-up, which it runs before any other, is asked for too.
installs=1
for name in verify play repair; do
  [ "${chosen[$name]:-}" = true ] && installs=0
done
for name in install update; do
  [ "${chosen[$name]:-}" = true ] && installs=1
done
[ "${chosen[uninstall-cleanup]:-}" = true ] && installs=0

build=${ZX_DEMO_BUILD:-$root/build/launcher-demo}
winbuild="$build-windows"
zx_build_environment
# The launcher refuses to install or play while a client of this user runs (under Wine: in the
# launcher's prefix).
wine_dir="$winbuild/wine"
zx_exit_if_a_client_runs "$windows" "$wine_dir" \
  "A Zorvanex client of this user is already running; the launcher refuses to install or play" \
  "while it runs. Close that client normally, then start the demo again."

if [ -n "${ZX_DEMO_PROGRAMS:-}" ]; then
  programs=$ZX_DEMO_PROGRAMS
  zx_configure_programs "$build"
else
  "$root/scripts/setup.sh"
  programs="$build/bin"
  zx_configure_programs "$build"
  cmake --build "$build" -j "$zx_jobs" --target Zorvanex make_sample_world make_sample_fonts sample_game_server \
    fake_release_server
fi

# The client of the release: the Linux one, or the Windows one for the Windows launcher.
client_program="$programs/Zorvanex"
if [ "$windows" -eq 1 ]; then
  zx_windeps --programs
  client_program="$programs/Zorvanex.exe"
  if [ -z "${ZX_DEMO_PROGRAMS:-}" ]; then
    zx_configure_windows_programs "$winbuild"
    cmake --build "$winbuild" -j "$zx_jobs" --target Zorvanex
    client_program="$winbuild/bin/Zorvanex.exe"
  elif [ ! -f "$client_program" ]; then
    echo "scripts/run-launcher.sh: ZX_DEMO_PROGRAMS holds no Zorvanex.exe for --windows: $client_program" >&2
    exit 1
  fi
fi

demo="$build/demo"
mkdir -p "$demo"
# The run's own installation folder, when ZX_DEMO_ROOT names none, goes when the run ends.
own_installation=
# shellcheck disable=SC2317 # the EXIT trap's
end_run() {
  zx_stop_servers
  [ -z "$own_installation" ] || rm -rf -- "$own_installation"
}
trap end_run EXIT

# The sample work directory as it is, with its generated world and fonts, and its game server.
rm -rf "$demo/sample" "$demo/release" "$demo/server"
cp -R "$root/sample" "$demo/sample"
pki="$demo/pki"
zx_prepare_sample "$programs" "$demo/sample" "$pki"
game_log="$demo/game-server.log"
zx_start_game_server "$programs" "$pki" "$game_log"
# The log as the release's client names it: Wine sees this machine's files on its drive Z:.
client_game_log=$game_log
[ "$windows" -eq 1 ] && client_game_log="Z:$game_log"

# The release: the client, and the sample packed whole into one archive, since a release holds
# only the runtime's own kinds of files. The launcher starts the client without arguments, so
# the release's start script mounts the archive, hands the sample the options it reads from the
# command line and runs the sample's own start script.
release="$demo/release"
mkdir -p "$release"
cp "$client_program" "$release/Zorvanex.exe"
cp "$pki/ca.pem" "$release/transport-ca.pem"
cat >"$release/init.lua" <<EOF
-- The demo release: the sample work directory, packed as data/sample.dat. The game server's port
-- and login key are read from the first lines of the demo's game server log at each start, so
-- that a release installed by an earlier run plays on the server of the run that started it.
local options = ""
local log = io.open([==[$client_game_log]==], "r")
if log then
  local port = (log:read("*l") or ""):match("^port (%d+)$")
  local rsa = (log:read("*l") or ""):match("^rsa (%d+)$")
  log:close()
  if port and rsa then options = " --game-port " .. port .. " --game-rsa " .. rsa end
end
function g_app.getStartupOptions() return options end
local workDir = g_resources.getWorkDir()
if workDir:sub(-1) ~= "/" then workDir = workDir .. "/" end
g_resources.addSearchPath(workDir .. "data/sample.dat", true)
dofile("/init.lua")
EOF

# The release server prints its port, its test CA and the signing key; the key is made once and
# kept beside the build, so the launcher built for it stays valid.
release_log="$demo/release-server.log"
# Each run's release is a new one (its client or sample may have changed since the last run),
# so its sequence is new too: the time in seconds, above the last run's. An installation of an
# earlier run then updates to it, where a second release of the same sequence would be refused.
mkdir -p "$demo/key" "$demo/server"
sequence=$(date +%s)
last=$(cat "$demo/sequence" 2>/dev/null || echo 0)
[ "$sequence" -gt "$last" ] || sequence=$((last + 1))
echo "$sequence" >"$demo/sequence"
zx_serve "the release server" "$release_log" key "$programs/fake_release_server" "$demo/key" "$demo/server" 1.3.0 \
  "$sequence" "$release" "data/sample.dat=$demo/sample"
release_port=$(zx_log_field "$release_log" port)
authority=$(zx_log_field "$release_log" authority)
key=$(zx_log_field "$release_log" key)

# The launcher trusts that key and that server; its website button stays hidden.
settings=(-DZX_LAUNCHER_TRUST_KEY="$key" -DZX_LAUNCHER_UPDATE_BASE="https://127.0.0.1:$release_port/updates/"
  -DZX_LAUNCHER_DEVELOPMENT=true -DZX_LAUNCHER_WEBSITE=)
if [ -n "${ZX_DEMO_ROOT:-}" ]; then
  installation=$ZX_DEMO_ROOT
else
  installation=$(mktemp -d "$demo/root.XXXXXX")
  own_installation=$installation
fi
# Absolute, as Wine's drive Z: needs it.
installation=$(realpath -ms -- "$installation")
# A folder that holds a release is updated, by --update or by the window's UPDATE.
if [ "$installs" -eq 1 ] && [ "${chosen[install]:-}" != true ] &&
  { [ "${chosen[update]:-}" = true ] || [ -e "$installation/current.json" ]; }; then
  echo "Updating $installation"
elif [ "$installs" -eq 1 ]; then
  echo "Installing into $installation"
else
  echo "Installation folder: $installation"
fi
status=0
if [ "$windows" -eq 1 ]; then
  zx_configure_windows_programs "$winbuild" "${settings[@]}"
  cmake --build "$winbuild" -j "$zx_jobs" --target ZorvanexLauncher
  # Wine sees this machine's files on its drive Z:. Its output goes to files of its own: a Wine
  # service inherits the outputs and would hold a pipe open after the launcher ends.
  zx_wine_start "$wine_dir"
  SSL_CERT_FILE="Z:$authority" NO_PROXY=127.0.0.1,localhost wine "$winbuild/bin/ZorvanexLauncher.exe" \
    --root="Z:$installation" "${flags[@]}" >"$demo/launcher.out" 2>"$demo/launcher.err" </dev/null || status=$?
  cat "$demo/launcher.out"
  cat "$demo/launcher.err" >&2
  # A started client runs on in the prefix; the servers stay up till it ends. (The prefix's Wine
  # server would also wait for another launcher of the prefix, one that holds the installation.)
  while "$root/scripts/client-running.sh" "$WINEPREFIX"; do sleep 1; done
  exit "$status"
fi
zx_configure_programs "$build" "${settings[@]}"
cmake --build "$build" -j "$zx_jobs" --target ZorvanexLauncher
SSL_CERT_FILE="$authority" NO_PROXY=127.0.0.1,localhost "$build/bin/ZorvanexLauncher" --root="$installation" \
  "${flags[@]}" || status=$?
# A started client runs on from the installation; the servers stay up till it ends. (The
# installation's lock, which the client inherits, may also be held by another launcher.)
inside=$(cd "$installation" && pwd -P)
while [ -n "$(find /proc/[0-9]*/exe -maxdepth 0 -lname "$inside/*" 2>/dev/null)" ]; do sleep 1; done
exit "$status"
