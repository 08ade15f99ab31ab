# shellcheck shell=bash
# What the run and test scripts share: the build's settings, the configure steps, the sample work
# directory with its game server, and the servers' start and stop. Sourced, after the script has
# set errexit:
#   source "$root/scripts/lib/common.sh"
zx_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
zx_root=$(cd "$zx_lib/../.." && pwd)
# shellcheck source=scripts/lib/wine.sh
source "$zx_lib/wine.sh"
# shellcheck source=scripts/lib/usage.sh
source "$zx_lib/usage.sh"

# Lets a compiler cache serve builds from other checkouts of the same sources; ZX_JOBS caps the
# build (and test) jobs where several builds share one machine.
zx_build_environment() {
  export CCACHE_BASEDIR="$zx_root" CCACHE_NOHASHDIR=1
  zx_jobs=${ZX_JOBS:-$(nproc)}
}

# Configures BUILD with Ninja and the CMake arguments given.
zx_configure() {
  cmake -S "$zx_root" -B "$1" -G Ninja "${@:2}" >/dev/null
}

# The programs alone: Release builds without tests and benchmarks, for Linux or for Windows.
zx_programs_only=(-DCMAKE_BUILD_TYPE=Release -DZX_BUILD_TESTS=OFF -DZX_BUILD_BENCH=OFF)
zx_configure_programs() {
  zx_configure "$1" "${zx_programs_only[@]}" "${@:2}"
}
zx_configure_windows_programs() {
  zx_configure_windows "$1" "${zx_programs_only[@]}" "${@:2}"
}

# The Windows cross build, over the libraries of scripts/windeps.sh (zx_windeps); Release unless
# the arguments say otherwise.
zx_configure_windows() {
  zx_configure "$1" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$zx_root/cmake/toolchain-mingw64.cmake" "${@:2}"
}

# Cross-builds the Windows build's libraries once per machine; with --programs only those the
# programs need, without the tests' and benchmarks'.
zx_windeps() {
  ZX_WINDEPS_JOBS=${ZX_WINDEPS_JOBS:-$zx_jobs} "$zx_root/scripts/windeps.sh" "$@"
}

# Ends the script with the lines given on standard error when a client of this user already runs,
# where a second one would refuse to start: the Linux client, or with WINDOWS 1 a Windows client
# under Wine in the prefix of WINE_DIR (zx_wine_start).
#   zx_exit_if_a_client_runs WINDOWS WINE_DIR LINE...
zx_exit_if_a_client_runs() {
  local running=()
  [ "$1" -eq 1 ] && running=("$2/prefix")
  if "$zx_root/scripts/client-running.sh" "${running[@]}"; then
    printf '%s\n' "${@:3}" >&2
    exit 1
  fi
}

# Runs the Windows programs of what follows in the Wine prefix under DIR, made on first use.
zx_wine_start() {
  zx_wine_prefix_made "$1" ||
    echo "Making the Wine prefix $1/prefix (once; this takes a minute, its output goes to $1/wineboot.log)"
  zx_wine_prefix "$1" || exit 1
  zx_wine_use "$1"
}

# Generates the world and the fonts into the sample work directory SAMPLE with the programs in
# BIN (well under a second), makes the game server's test CA and its certificate for 127.0.0.1
# once into PKI, and puts the CA into SAMPLE: the client trusts it alone, from its work directory.
zx_prepare_sample() {
  local bin=$1 sample=$2 pki=$3
  "$bin/make_sample_world" "$sample/world"
  "$bin/make_sample_fonts" "$sample/fonts"
  "$zx_root/scripts/sample-pki.sh" "$pki"
  cp "$pki/ca.pem" "$sample/transport-ca.pem"
}

# The servers started by zx_serve, stopped by zx_stop_servers (the scripts' EXIT trap).
zx_servers=()
zx_stop_servers() {
  local pid
  for pid in "${zx_servers[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# Starts a server with its output to LOG and waits until it is up: until LOG has a line starting
# with WORD, which the server prints once it serves. Ends the script, telling NAME and the log,
# when the server ends first or is not up within a minute.
#   zx_serve NAME LOG WORD PROGRAM [ARGUMENT...]
zx_serve() {
  local name=$1 log=$2 word=$3
  # The last run's log goes first: until the new server opens it, it would tell the old run's
  # port and key.
  rm -f "$log"
  "${@:4}" >"$log" 2>&1 &
  zx_servers+=($!)
  local _
  for _ in $(seq 600); do
    grep -qs "^$word " "$log" && return 0
    kill -0 "${zx_servers[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  echo "$name did not start:" >&2
  cat "$log" >&2
  exit 1
}

# The second word of LOG's first line that starts with WORD.
zx_log_field() {
  awk -v word="$2" '$1 == word { print $2; exit }' "$1"
}

# Starts the sample's game server with the certificate in PKI (zx_prepare_sample), its output to
# LOG; it prints its port and the public half of this run's login key first, which it leaves in
# zx_game_port and zx_game_rsa.
zx_start_game_server() {
  local bin=$1 pki=$2 log=$3
  zx_serve "the sample's game server" "$log" rsa "$bin/sample_game_server" "$pki/server.pem" "$pki/server.key"
  # Read by the scripts.
  # shellcheck disable=SC2034
  zx_game_port=$(zx_log_field "$log" port) zx_game_rsa=$(zx_log_field "$log" rsa)
}
