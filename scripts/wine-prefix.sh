# shellcheck shell=bash
# Sourced by the run scripts: exports the environment that runs Windows programs under Wine in
# a prefix of their own (WINEPREFIX=DIR/prefix, HOME=DIR/home) and makes that prefix on first
# use, with Wine's output of that first start in DIR/wineboot.log rather than on the terminal.
#   source scripts/wine-prefix.sh DIR
wine_dir=$1
mkdir -p "$wine_dir"
wine_dir=$(cd "$wine_dir" && pwd)
export WINEPREFIX="$wine_dir/prefix" HOME="$wine_dir/home" WINEARCH=win64 WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"
# The stamp is written once a first start has finished; a prefix without it is made again,
# unless it holds Wine's registry already (made by an earlier run that left no stamp).
if [ ! -f "$wine_dir/prefix.made" ] && [ -f "$WINEPREFIX/system.reg" ]; then
  touch "$wine_dir/prefix.made"
fi
if [ ! -f "$wine_dir/prefix.made" ]; then
  echo "Making the Wine prefix $WINEPREFIX (once; this takes a minute, its output goes to $wine_dir/wineboot.log)"
  rm -rf "$WINEPREFIX"
  # Wine's services inherit the outputs: the log file, not the terminal, holds what they say.
  wine wineboot --init >"$wine_dir/wineboot.log" 2>&1 </dev/null
  wineserver -w >>"$wine_dir/wineboot.log" 2>&1 </dev/null
  [ -f "$WINEPREFIX/system.reg" ] || { echo "no Wine prefix could be made (see $wine_dir/wineboot.log)" >&2; exit 1; }
  touch "$wine_dir/prefix.made"
fi
