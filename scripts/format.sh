#!/usr/bin/env bash
# Formats all C++ files, or with --check only says which are not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

action=(-i)
[[ ${1:-} != --check ]] || action=(--dry-run --Werror)
git ls-files -z --cached --others --exclude-standard '*.h' '*.cpp' |
  xargs -0 -n 40 -P "$(nproc)" clang-format-14 "${action[@]}"
