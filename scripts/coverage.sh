#!/usr/bin/env bash
# Builds the coverage preset, runs every test on it and writes what ran:
#   build/coverage/coverage.txt       lines covered, per source file
#   build/coverage/never-run.txt      the functions that the tests build but never call, per file
# Arguments go to ctest (-R REGEX, for one). COVERAGE_JOBS (2) is how many compilers and tests run
# at once.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh gcovr
jobs=${COVERAGE_JOBS:-2}
cmake --preset coverage >/dev/null
cmake --build --preset coverage -j"$jobs"

out=build/coverage
# Counts add up across runs, so each run starts from none.
find "$out" -name '*.gcda' -delete
# What the counting has to say goes to a file, not to the error stream of the program counted,
# which tests read: tests that run at once write the counts of the code they share into the same
# files, where one program may find another's counts that it cannot add to ("Merge mismatch"), and a
# run that a test limits in the size of its files cannot write its counts at all.
export GCOV_ERROR_FILE=$PWD/$out/gcov-errors.log
rm -f "$GCOV_ERROR_FILE"
ctest --preset coverage -j"$jobs" "$@" || echo "Some tests failed; the figures below count what did run."
if [[ -s $GCOV_ERROR_FILE ]]; then
  echo "Some counts could not be written or added up, and are left out: $GCOV_ERROR_FILE"
fi

# Only the system's own code: not the tests, benchmarks or fuzz targets.
gcovr --root . --filter 'src/' --filter 'platform/' --filter 'tools/' --gcov-ignore-parse-errors \
  -j "$jobs" --txt "$out/coverage.txt" --json "$out/coverage.json" "$out"
python3 - "$out/coverage.json" >"$out/never-run.txt" <<'EOF'
import collections, json, sys
# A template counts as run when any of its instances ran: they share the line of the definition.
for entry in sorted(json.load(open(sys.argv[1]))["files"], key=lambda e: e["file"]):
    by_line = collections.defaultdict(list)
    for function in entry.get("functions", []):
        by_line[function["lineno"]].append(function)
    never = [min(f["name"] for f in functions) for _, functions in sorted(by_line.items())
             if all(f["execution_count"] == 0 for f in functions)]
    if never:
        print(entry["file"])
        for name in never:
            print("   ", name[:150])
EOF
tail -n 2 "$out/coverage.txt"
echo "Per file: $out/coverage.txt; functions never run: $out/never-run.txt"
