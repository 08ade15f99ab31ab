# shellcheck shell=bash
# For a script that takes no arguments, before it does anything:
#   source "$root/scripts/lib/noarguments.sh"
#   zx_no_arguments "$usage" "$@"
# With -h or --help alone it prints the usage and ends; any other argument is refused with the
# usage (exit status 2), so that a mistyped one starts nothing.
zx_no_arguments() {
  local usage=$1
  shift
  [ "$#" -eq 0 ] && return 0
  if [ "$#" -eq 1 ] && { [ "$1" = -h ] || [ "$1" = --help ]; }; then
    printf '%s\n' "$usage"
    exit 0
  fi
  printf '%s: takes no arguments, not "%s"\n%s\n' "scripts/$(basename "$0")" "$1" "$usage" >&2
  exit 2
}
