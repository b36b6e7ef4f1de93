#!/usr/bin/env bash
# Builds the release preset and runs the timings of bench/, which print their ratios at the end.
# Arguments go to the benchmark program (--benchmark_filter=REGEX, for one). `--no-memstatus` first
# runs SQLite without its memory statistics and their lock; `scripts/bench.sh memory` instead follows
# the memory over long statements and many statements (a quarter of an hour).
# Each figure at the end is printed with its target: for a scoring, the most it may cost a row in
# units of the plain SQL expression; for a ratio, its bound. A line that ends in MISSED is a figure
# beyond its target on this run, slower than the bound set for it: run it again on a quiet machine
# before taking it for a change in the code. A miss does not fail the script, which exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh libbenchmark-dev
cmake --preset release >/dev/null
cmake --build --preset release --target sql_scoring_bench >/dev/null
build/release/bin/sql_scoring_bench "$@"
