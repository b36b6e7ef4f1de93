#!/usr/bin/env bash
# Runs clang-tidy over every source file of a configured build (the default preset is release) and
# fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}

scripts/install-packages.sh clang-tidy-14
[[ -f build/$preset/compile_commands.json ]] || cmake --preset "$preset" >/dev/null
if ! findings=$(run-clang-tidy-14 -p "build/$preset" -j "$(nproc)" -quiet \
  "$PWD/(src|platform|tools|tests)/" 2>&1); then
  grep -E 'warning:|error:' <<<"$findings" || echo "$findings"
  exit 1
fi
echo "clang-tidy found nothing."
