#!/usr/bin/env bash
# Succeeds when a Zorvanex client of this user already runs, where a second one would refuse to
# start; fails otherwise. It prints nothing.
#   scripts/client-running.sh [WINE-PREFIX]
# Without a prefix it looks for the Linux client's lock, an abstract socket (listed in
# /proc/net/unix with a leading "@"). With one, it looks for a Windows client under Wine in that
# prefix, whose lock lives in that prefix's Wine server.
set -euo pipefail
if [ "$#" -eq 0 ]; then
  CLIENT_LOCK="@$(id -u):Local\\MordunZorvane.PlayerClient" \
    exec awk '$NF == ENVIRON["CLIENT_LOCK"] { found = 1 } END { exit !found }' /proc/net/unix
fi
[ -d "$1" ] || exit 1
prefix=$(cd "$1" && pwd)
# A Windows program's command line under Wine starts with its path.
for pid in $(pgrep -u "$(id -u)" -f '^[^ ]*Zorvanex\.(exe|EXE)( |$)'); do
  environment=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null) || continue
  if grep -qxF "WINEPREFIX=$prefix" <<<"$environment"; then
    exit 0
  fi
done
exit 1
