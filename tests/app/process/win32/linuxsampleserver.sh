#!/bin/sh
# The Linux side of a played-sample test under Wine. The test starts it through Wine, which runs
# a Unix program with no standard handles of the test's and no process handle, so that
# everything goes through files of the session's folder. As scripts/run.sh does, it writes the
# world, the fonts and the server's CA into the sample's copy with the Linux build's programs,
# then runs the sample game server until the test asks it to stop (a file "stop") or has gone.
#   linuxsampleserver.sh LINUX_BIN SOURCE_DIR SAMPLE_DIR SESSION_DIR TEST_PID
# In SESSION_DIR: "server.log" the server's output, "failed" why it did not start, "stopped"
# once the server has ended.
set -u
bin=$1 root=$2 sample=$3 session=$4 test=$5
# Wine hands over the Windows form of the search path.
PATH=/usr/local/bin:/usr/bin:/bin
export PATH

stop() {
    echo "$1" >"$session/failed.part" && mv "$session/failed.part" "$session/failed"
    : >"$session/stopped"
    exit 1
}

case $test in
'' | *[!0-9]* | 0 | 1) stop "no process id of the test: $test" ;;
esac

tools="$session/tools.log"
"$bin/make_sample_world" "$sample/world" >"$tools" 2>&1 || stop "make_sample_world failed (see $tools)"
"$bin/make_sample_fonts" "$sample/fonts" >>"$tools" 2>&1 || stop "make_sample_fonts failed (see $tools)"
"$root/scripts/sample-pki.sh" "$session/pki" >>"$tools" 2>&1 || stop "the server's CA was not made (see $tools)"
cp "$session/pki/ca.pem" "$sample/transport-ca.pem" || stop "the CA was not copied into the sample"

"$bin/sample_game_server" "$session/pki/server.pem" "$session/pki/server.key" >"$session/server.log" 2>&1 &
server=$!
while [ ! -e "$session/stop" ] && kill -0 "$test" 2>/dev/null && kill -0 "$server" 2>/dev/null; do
    sleep 0.2
done
kill "$server" 2>/dev/null
wait "$server"
: >"$session/stopped"
