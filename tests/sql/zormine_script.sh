#!/usr/bin/env bash
# Runs an SQL script that calls zormine, in the stock sqlite3 shell with orx_sqlite loaded, on a
# database file in a scratch folder that is also the working folder, and compares what it prints
# with the expected text as run_script.sh does. The script reaches zormine as "$ZORMINE".
# Usage: zormine_script.sh SHELL EXTENSION ZORMINE SCRIPT EXPECTED
set -euo pipefail
shell=$1 extension=$2 script=$4 expected=$5
export ZORMINE=$3 TMPDIR
TMPDIR=$(mktemp -d)
trap 'rm -rf "$TMPDIR"' EXIT
cd "$TMPDIR"
output=$(LD_PRELOAD=${ZOR_SHELL_PRELOAD:-} "$shell" -echo -header -column run.db -cmd ".load $extension" <"$script" \
  2>"$TMPDIR/errors" || true)
if ! diff -u "$expected" <(printf '%s\n-- errors\n%s\n' "$output" "$(<"$TMPDIR/errors")"); then
  echo "The output of $script differs from $expected (- expected, + printed)."
  exit 1
fi
