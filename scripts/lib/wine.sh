# shellcheck shell=sh
# The one rule for a Wine prefix of this tree, for the run scripts and the Windows tests alike
# (POSIX sh). The sourcing script sets zx_lib to this folder first:
#   zx_lib=.../scripts/lib; . "$zx_lib/wine.sh"
# A prefix folder DIR holds the prefix (DIR/prefix), the HOME its user folders link to
# (DIR/home), the output of its making (DIR/wineboot.log) and its key (DIR/made): Wine's version
# and a hash of wine.env. A folder whose key differs is made again, whole.

# Exports the environment of wine.env.
zx_wine_environment() {
    # shellcheck source=scripts/lib/wine.env disable=SC2154 # zx_lib: set by the sourcing script
    . "$zx_lib/wine.env"
}

# Prints the key a prefix is made for; fails when Wine is not installed.
zx_wine_key() {
    zx_wine_version=$(wine --version 2>/dev/null) || zx_wine_version=
    if [ -z "$zx_wine_version" ]; then
        echo "Wine is not installed (packages wine and wine64)" >&2
        return 1
    fi
    printf '%s, environment %s\n' "$zx_wine_version" "$(sha256sum <"$zx_lib/wine.env" | cut -c1-16)"
}

# Succeeds when DIR holds a prefix made for the key of now.
zx_wine_prefix_made() {
    zx_wine_made=$(zx_wine_key 2>/dev/null) && zx_wine_holds "$1"
}

# Succeeds when DIR's prefix was made for the key in zx_wine_made.
zx_wine_holds() {
    [ "$(cat "$1/made" 2>/dev/null)" = "$zx_wine_made" ]
}

# Makes DIR's prefix unless it is made for the key of now; a second caller waits for the first
# (the lock is DIR.lock, beside it). Fails, saying why, when no prefix could be made.
zx_wine_prefix() {
    zx_wine_made=$(zx_wine_key) || return 1
    mkdir -p "$1" || return 1
    (
        flock 9
        zx_wine_holds "$1" && exit 0
        rm -rf "$1"
        mkdir -p "$1/home"
        # Wine's services inherit the outputs: the log file, not a terminal or a pipe, holds what
        # they say.
        zx_wine_environment
        WINEPREFIX="$1/prefix" HOME="$1/home"
        export WINEPREFIX HOME
        {
            wine wineboot --init && zx_wine_settings && wineserver -w
        } >"$1/wineboot.log" 2>&1 </dev/null && echo "$zx_wine_made" >"$1/made"
    ) 9>"$1.lock"
    zx_wine_holds "$1" || {
        echo "no Wine prefix could be made (see $1/wineboot.log)" >&2
        return 1
    }
}

# Exports the environment for running in DIR's prefix.
zx_wine_use() {
    zx_wine_environment
    WINEPREFIX="$1/prefix" HOME="$1/home"
    export WINEPREFIX HOME
}
