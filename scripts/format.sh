#!/usr/bin/env bash
# Formats every tracked C++ source with the tree's .clang-format.
set -euo pipefail
source "$(dirname "$0")/lib/usage.sh"
zx_no_arguments "Usage: scripts/format.sh
Formats every tracked C++ source with the tree's .clang-format." "$@"
cd "$(dirname "$0")/.."
git ls-files -z -- '*.cpp' '*.h' '*.cc' '*.hpp' | xargs -0 clang-format -i
