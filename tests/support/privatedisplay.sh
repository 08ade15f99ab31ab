#!/bin/sh
# Runs a command on an X server of its own: Xvfb chooses a free display number and reports it
# through -displayfd, so parallel runs never race for one; the server is stopped when the
# command ends and the command's exit status is returned.
#   privatedisplay.sh COMMAND [ARGUMENT...]
set -u

if [ "$#" -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGUMENT...]" >&2
    exit 2
fi

workdir=$(mktemp -d "${TMPDIR:-/tmp}/privatedisplay.XXXXXX") || exit 1
numberfile="$workdir/display"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numberfile" 2>"$workdir/xvfb.log" &
server=$!

# Should this script be killed outright (a test timeout), the server still goes with it.
wrapper=$$
( while kill -0 "$wrapper" 2>/dev/null; do sleep 1; done; kill "$server" 2>/dev/null ) &
watchdog=$!

stop_server() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    kill "$watchdog" 2>/dev/null
    wait "$watchdog" 2>/dev/null
    rm -rf "$workdir"
}
trap 'stop_server; exit 130' INT TERM

# The number arrives once the server accepts connections.
tries=0
while ! grep -q '[0-9]' "$numberfile" 2>/dev/null; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 200 ]; then
        echo "$0: Xvfb did not start:" >&2
        cat "$workdir/xvfb.log" >&2
        stop_server
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done

DISPLAY=":$(tr -dc '0-9' < "$numberfile")"
export DISPLAY
# Software rendering gives the same pixels on every machine.
LIBGL_ALWAYS_SOFTWARE="${LIBGL_ALWAYS_SOFTWARE:-1}"
GALLIUM_DRIVER="${GALLIUM_DRIVER:-llvmpipe}"
# Pins the GL driver in the test main (keeps its symbols for the leak check).
ZX_PIN_GL_DRIVER=1
export LIBGL_ALWAYS_SOFTWARE GALLIUM_DRIVER ZX_PIN_GL_DRIVER

"$@"
status=$?
stop_server
exit "$status"
