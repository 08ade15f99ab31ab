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
for process in /proc/[0-9]*; do
  [ -O "$process" ] || continue
  # A Windows program's command line under Wine starts with its Windows path.
  program=$(tr '\0' '\n' <"$process/cmdline" 2>/dev/null | head -n 1) || continue
  case $program in
  *Zorvanex.exe | *Zorvanex.EXE) ;;
  *) continue ;;
  esac
  if tr '\0' '\n' <"$process/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix"; then
    exit 0
  fi
done
exit 1
