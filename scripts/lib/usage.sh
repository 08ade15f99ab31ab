# shellcheck shell=bash
# How the scripts answer arguments they do not take, before they do anything:
#   source "$root/scripts/lib/usage.sh"

# Ends the script with the reason and its usage (the script's own usage function) on standard
# error and exit status 2, so that a mistyped argument starts nothing.
#   zx_refuse "unknown option \"$argument\""
zx_refuse() {
  echo "scripts/$(basename "$0"): $1" >&2
  usage >&2
  exit 2
}

# For a script that takes no arguments: with -h or --help alone it prints the usage and ends;
# any other argument is refused.
#   zx_no_arguments "$usage" "$@"
zx_no_arguments() {
  zx_usage_text=$1
  shift
  usage() { printf '%s\n' "$zx_usage_text"; }
  [ "$#" -eq 0 ] && return 0
  if [ "$#" -eq 1 ] && { [ "$1" = -h ] || [ "$1" = --help ]; }; then
    usage
    exit 0
  fi
  zx_refuse "takes no arguments, not \"$1\""
}
