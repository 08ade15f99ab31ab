# Helpers for scripts/windeps.sh: fetching Debian source packages and writing pkg-config files.

zx_die() {
  echo "windeps: $*" >&2
  exit 1
}

# The deb-src lines for bookworm, in a sources file of the project's own; the package lists are
# updated once when the file is new.
zx_ensure_deb_src() {
  local list=/etc/apt/sources.list.d/zorvanex-deb-src.sources
  [ -f "$list" ] && return 0
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" tee "$list" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  "${sudo_cmd[@]}" apt-get update -qq || zx_die "apt-get update failed after adding $list"
}

# zx_fetch <source package> <version> <all|orig> <download folder>
#   Downloads the package's files (or only its .dsc and upstream tarball) into the folder,
#   checking each against the archive's SHA256; files already there and intact are kept.
zx_fetch() {
  local pkg=$1 version=$2 what=$3 dir=$4 uris
  mkdir -p "$dir"
  uris=$(apt-get source --print-uris --only-source "$pkg=$version" 2>/dev/null | grep "^'") ||
    zx_die "source package $pkg $version is not in the package lists (deb-src for bookworm)"
  local uri file size hash
  while read -r uri file size hash; do
    uri=${uri//\'/}
    if [ "$what" = orig ]; then
      case $file in *.orig.tar.*.asc) continue ;; *.orig.tar.* | *.dsc) ;; *) continue ;; esac
    fi
    if [ -f "$dir/$file" ] && echo "${hash#SHA256:}  $dir/$file" | sha256sum -c --quiet >/dev/null 2>&1; then
      continue
    fi
    rm -f "$dir/$file"
    /usr/lib/apt/apt-helper download-file "$uri" "$dir/$file" "$hash" >"$dir/$file.log" 2>&1 ||
      zx_die "cannot fetch $file of source package $pkg $version (see $dir/$file.log)"
    rm -f "$dir/$file.log"
  done <<<"$uris"
}

# zx_unpack <download folder> <all|orig[:<subdir>]> <destination>
zx_unpack() {
  local dir=$1 what=$2 dest=$3
  rm -rf "$dest"
  case $what in
  all)
    dpkg-source --no-check -x "$dir"/*.dsc "$dest" >/dev/null
    ;;
  orig*)
    local sub=${what#orig} tarball
    sub=${sub#:}
    tarball=$(ls "$dir"/*.orig.tar.* | grep -v '\.asc$' | head -n1)
    mkdir -p "$dest.unpack"
    tar xf "$tarball" -C "$dest.unpack" --strip-components=1
    mv "$dest.unpack/$sub" "$dest"
    rm -rf "$dest.unpack"
    ;;
  esac
}

# zx_write_pc <name> <version> <cflags> <libs> [<libs.private>]
#   A pkg-config file in the prefix for a library whose own build writes none that fits.
zx_write_pc() {
  mkdir -p "$ZX_PREFIX/lib/pkgconfig"
  cat >"$ZX_PREFIX/lib/pkgconfig/$1.pc" <<PC
prefix=$ZX_PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1 for Windows
Version: $2
Cflags: $3
Libs: $4
Libs.private: ${5:-}
PC
}

# zx_cmake_build [<cmake option>...]
#   Configures the source folder with the project's toolchain file, builds and installs it.
zx_cmake_build() {
  cmake -S . -B _build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$ZX_TOOLCHAIN" \
    -DZX_WINDEPS_PREFIX="$ZX_PREFIX" -DCMAKE_INSTALL_PREFIX="$ZX_PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DZLIB_LIBRARY="/usr/$ZX_HOST/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$ZX_HOST/include" "$@"
  cmake --build _build -j "$ZX_JOBS"
  cmake --install _build
}

# zx_build_reporting <library> <log> <seconds> <command> [<argument>...]
#   Runs the command that builds the library with its output to the log, saying every <seconds>
#   while it runs that it still does and for how long: a build may print nothing for minutes.
#   Returns the command's exit status.
zx_build_reporting() {
  local what=$1 log=$2 every=$3 start=$SECONDS next pid status=0
  shift 3
  "$@" >"$log" 2>&1 &
  pid=$!
  next=$((start + every))
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if [ "$SECONDS" -ge "$next" ] && kill -0 "$pid" 2>/dev/null; then
      echo "windeps: still building $what ($(zx_duration $((SECONDS - start))))" >&2
      next=$((next + every))
    fi
  done
  wait "$pid" || status=$?
  return "$status"
}

# A number of seconds as minutes and seconds: "45 s", "2 min", "2 min 30 s".
zx_duration() {
  local minutes=$(($1 / 60)) seconds=$(($1 % 60))
  if [ "$minutes" -eq 0 ]; then
    echo "$seconds s"
  elif [ "$seconds" -eq 0 ]; then
    echo "$minutes min"
  else
    echo "$minutes min $seconds s"
  fi
}
