#!/usr/bin/env bash
# Runs an SQL script that trains with zormine, like run_script.sh, but in a scratch directory of its
# own, with zormine on the PATH, so that the script can make a database there by a relative name,
# run `.shell zormine ...` on it and import the result file. The output, then the errors, are
# compared with the expected text.
# Usage: run_training_script.sh SHELL EXTENSION ZORMINE SCRIPT EXPECTED
set -euo pipefail
shell=$1 extension=$2 zormine=$3 script=$4 expected=$5
export TMPDIR PATH
TMPDIR=$(mktemp -d)
trap 'rm -rf "$TMPDIR"' EXIT
PATH="$(dirname "$zormine"):$PATH"
cd "$TMPDIR"

output=$(LD_PRELOAD=${ZOR_SHELL_PRELOAD:-} "$shell" -echo -header -column :memory: -cmd ".load $extension" <"$script" \
  2>"$TMPDIR/errors" || true)
if ! diff -u "$expected" <(printf '%s\n-- errors\n%s\n' "$output" "$(<"$TMPDIR/errors")"); then
  echo "The output of $script differs from $expected (- expected, + printed)."
  exit 1
fi
