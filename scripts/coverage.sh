#!/usr/bin/env bash
# Builds the coverage preset, runs every test on it and writes what ran:
#   build/coverage/coverage.txt       lines covered, per source file
#   build/coverage/never-run.txt      the functions that the tests build but never call, per file
# Arguments go to ctest (-R REGEX, for one).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh gcovr
cmake --preset coverage >/dev/null
cmake --build --preset coverage -j2

out=build/coverage
# Counts add up across runs, so each run starts from none.
find "$out" -name '*.gcda' -delete
ctest --preset coverage -j2 "$@" || echo "Some tests failed; the figures below count what did run."

# Only the system's own code: not the tests, benchmarks or fuzz targets.
gcovr --root . --filter 'src/' --filter 'platform/' --filter 'tools/' --gcov-ignore-parse-errors \
  -j 2 --txt "$out/coverage.txt" --json "$out/coverage.json" "$out"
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
