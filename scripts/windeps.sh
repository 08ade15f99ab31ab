#!/usr/bin/env bash
# Cross-builds the Windows build's libraries from Debian's source packages into a prefix cached
# under $XDG_CACHE_HOME/zorvanex (default $HOME/.cache/zorvanex), and points the link windeps
# there at it.
#
# The prefix's name holds a key: a hash of these scripts, the source versions and the compilers,
# so a change to any of them builds a new prefix. A prefix is built in a temporary folder and
# renamed into place when complete; its stamp names its libraries and lists a checksum of every
# file, and a prefix whose stamp is missing or does not match is built again, never used.
# --programs asks for the programs' libraries alone (sources.txt says which): a later call for
# them all adds the tests' to a copy of that prefix, which then takes its place.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/usage.sh"

usage() {
  cat <<'USAGE'
Usage: scripts/windeps.sh [--programs]
Cross-builds the Windows build's libraries into a prefix under $XDG_CACHE_HOME/zorvanex
(~/.cache/zorvanex) once; a later run finds it built. ZX_WINDEPS_JOBS sets the build jobs.
  --programs  the programs' libraries alone, without those of the tests and benchmarks
  -h, --help  this text
USAGE
}
# Every argument is checked before anything is built.
needed=tests
for argument in "$@"; do
  case $argument in
  -h | --help) usage && exit 0 ;;
  --programs) needed=programs ;;
  *) zx_refuse "unknown option \"$argument\"" ;;
  esac
done
recipes="$here/windeps"
source "$recipes/lib.sh"

export ZX_HOST=x86_64-w64-mingw32
export ZX_JOBS=${ZX_WINDEPS_JOBS:-$(nproc)}
export ZX_TOOLCHAIN="$here/../cmake/toolchain-mingw64.cmake"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/zorvanex"
mkdir -p "$cache"

# Debian's Boost and nlohmann-json headers are used as they are, for Windows too.
header_packages="libboost1.74-dev nlohmann-json3-dev"
toolchain_packages="gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev"
for package in $header_packages $toolchain_packages dpkg-dev; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    zx_die "package $package is missing: run scripts/setup.sh"
done
key=$({
  cat "$0" "$recipes"/* "$ZX_TOOLCHAIN"
  dpkg-query -W $header_packages $toolchain_packages
} | sha256sum | cut -c1-16)
prefix="$cache/windeps-$key"
link="$cache/windeps"

prefix_intact() {
  [ -f "$1/windeps.stamp" ] && [ "$(head -n1 "$1/windeps.stamp")" = "key $key" ] &&
    (cd "$1" && tail -n +3 windeps.stamp | sha256sum -c --quiet --strict >/dev/null 2>&1)
}

# The libraries this call needs, in the order they build: the programs' ones, or all.
wanted=()
while read -r name _ _ _ neededby; do
  case $name in '' | '#'*) continue ;; esac
  if [ "$needed" = tests ] || [ "$neededby" = programs ]; then
    wanted+=("$name")
  fi
done <"$recipes/sources.txt"

# The libraries an intact prefix holds, from its stamp's second line.
built_in() {
  sed -n 's/^libraries //p;2q' "$1/windeps.stamp"
}

# Succeeds when the prefix holds every library wanted.
holds_wanted() {
  local built name
  built=" $(built_in "$prefix") "
  for name in "${wanted[@]}"; do
    [[ $built == *" $name "* ]] || return 1
  done
}

# The stamp's time is the prefix's last use.
use_prefix() {
  touch "$prefix/windeps.stamp"
  ln -sfn "$(basename "$prefix")" "$link"
  echo "windeps: $prefix"
}

# One build at a time: a second caller waits, then finds the prefix made.
exec 9>"$cache/windeps.lock"
flock 9
# An intact prefix that lacks libraries is the start of the next one.
base=
if prefix_intact "$prefix"; then
  if holds_wanted; then
    use_prefix
    exit 0
  fi
  base=$prefix
elif [ -e "$prefix" ]; then
  echo "windeps: $prefix is incomplete or damaged: building it again" >&2
fi

zx_ensure_deb_src
tmp="$cache/windeps-$key.tmp"
work="$cache/windeps-work"
downloads="$cache/windeps-src"
# Under the lock no other build runs: any temporary folder is a stopped build's.
rm -rf "$cache"/windeps-*.tmp "$cache"/windeps-*.tmp.stamp "$cache"/windeps-*.old "$work"
[ -n "$base" ] || rm -rf "$prefix"
mkdir -p "$work" "$downloads"
export ZX_PREFIX="$tmp"
export CC=$ZX_HOST-gcc-posix CXX=$ZX_HOST-g++-posix AR=$ZX_HOST-gcc-ar-posix RANLIB=$ZX_HOST-gcc-ranlib-posix

built=()
if [ -n "$base" ]; then
  read -ra built <<<"$(built_in "$base")"
  cp -a "$base" "$tmp"
  rm "$tmp/windeps.stamp"
else
  # The headers first, so that the stamp's checksums cover them too.
  mkdir -p "$tmp/include" "$tmp/share/cmake"
  cp -r /usr/include/boost "$tmp/include/"
  cp -r /usr/include/nlohmann "$tmp/include/"
  cp -r /usr/share/cmake/nlohmann_json "$tmp/share/cmake/"
fi

start=$SECONDS
count=$((${#wanted[@]} - ${#built[@]}))
done_count=0
while read -r name pkg version what _; do
  case $name in '' | '#'*) continue ;; esac
  if [[ " ${wanted[*]} " != *" $name "* ]] || [[ " ${built[*]} " == *" $name "* ]]; then
    continue
  fi
  t0=$SECONDS
  done_count=$((done_count + 1))
  zx_fetch "$pkg" "$version" "${what%%:*}" "$downloads/${pkg}_$version"
  zx_unpack "$downloads/${pkg}_$version" "$what" "$work/$name"
  log="$work/$name.log"
  echo "windeps: building $name ($pkg $version), $done_count of $count" >&2
  # Each recipe in a shell of its own, where errexit holds for every command.
  # shellcheck disable=SC2016 # expanded by that shell
  if ! zx_build_reporting "$name" "$log" 30 \
    bash -c 'set -euo pipefail && source "$1/lib.sh" && cd "$2" && source "$1/$3.sh"' recipe "$recipes" \
    "$work/$name" "$name" </dev/null; then
    tail -n 30 "$log" >&2
    zx_die "building $name ($pkg $version) failed; the whole log is $log"
  fi
  echo "windeps: $name built in $((SECONDS - t0)) s" >&2
  built+=("$name")
done <"$recipes/sources.txt"

# The build wrote the temporary folder's path into the pkg-config and CMake files.
rm -rf "$tmp/share/man" "$tmp/share/doc" "$tmp/bin"
find "$tmp" -name '*.la' -delete
grep -rlIF "$tmp" "$tmp" | xargs -r sed -i "s|$tmp|$prefix|g"
# The stamp is written beside the folder, so that it lists every file but itself.
(
  cd "$tmp"
  echo "key $key"
  echo "libraries ${built[*]}"
  find . -type f -print0 | sort -z | xargs -0 sha256sum
) >"$tmp.stamp"
mv "$tmp.stamp" "$tmp/windeps.stamp"
# A prefix it grew from makes way for it.
[ -z "$base" ] || mv "$base" "$base.old"
mv "$tmp" "$prefix"
rm -rf "$work" "$prefix.old"
# Other checkouts may still build with an older prefix: it goes after a week unused.
find "$cache" -mindepth 2 -maxdepth 2 -path "$cache/windeps-*/windeps.stamp" -mtime +7 |
  while read -r stamp; do rm -rf "$(dirname "$stamp")"; done
echo "windeps: ${#built[@]} libraries ready, built in $((SECONDS - start)) s" >&2
use_prefix
