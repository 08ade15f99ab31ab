#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ source is not in the tree's one code format
# (.clang-format at the root). scripts/format.sh puts them right.
set -euo pipefail
source "$(dirname "$0")/lib/usage.sh"
zx_no_arguments "Usage: scripts/checkformat.sh
Fails, naming the files, when a tracked C++ source is not in the tree's code format." "$@"
cd "$(dirname "$0")/.."
report=$(git ls-files -z -- '*.cpp' '*.h' | xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 || true)
unformatted=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "Not in the tree's code format (scripts/format.sh formats them):" >&2
  printf '  %s\n' $unformatted >&2
  exit 1
fi
if printf '%s\n' "$report" | grep -q 'error:'; then
  printf '%s\n' "$report" >&2
  exit 1
fi
