#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/usage.sh"
zx_no_arguments "Usage: scripts/setup.sh
Installs the Debian packages of scripts/packages.txt that are missing (as root, or through sudo)." "$@"
mapfile -t wanted < <(grep -v '^[[:space:]]*$' "$here/packages.txt")
# One query for them all: dpkg-query names the installed ones ("ii"); it complains about the ones
# it has never heard of, which are missing too.
declare -A installed=()
while read -r status pkg; do
  [ "$status" = "ii" ] && installed[$pkg]=1
done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for pkg in "${wanted[@]}"; do
  [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
