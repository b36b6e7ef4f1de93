#!/usr/bin/env bash
# Fuzzes one target of fuzz/ for a while, from its seeds and the corpus of earlier runs. A case that
# fails lands in fuzz/regressions/TARGET/, where the ordinary tests replay it once it is mended.
# Usage: scripts/fuzz.sh TARGET [SECONDS]    (TARGET: image, import_document, old_files,
#        open_and_score, record, result_text; the default is 600 seconds)
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1 seconds=${2:-600}

scripts/install-packages.sh clang-14 libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "fuzz_$target" >/dev/null
corpus=build/fuzz/corpus/$target
mkdir -p "$corpus" "fuzz/regressions/$target"
# A size field in a small file must not make for a huge allocation.
build/fuzz/bin/"fuzz_$target" "$corpus" "fuzz/seeds/$target" -max_total_time="$seconds" \
  -malloc_limit_mb=256 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -dict=fuzz/sizes.dict \
  -artifact_prefix="fuzz/regressions/$target/"
