#!/usr/bin/env bash
# Runs the first SQL block of the README in the stock sqlite3 shell, from the source folder where
# its paths lead, and compares what it prints with the block that follows it, trailing blanks aside.
# Usage: readme.sh SHELL EXTENSION SOURCE_DIR
set -euo pipefail
shell=$1 extension=$2 source_dir=$3
cd "$source_dir"
export TMPDIR
TMPDIR=$(mktemp -d)
trap 'rm -rf "$TMPDIR"' EXIT

# The nth fenced block of the README that opens with the given fence.
block() { awk -v fence="$1" -v want="$2" '
  !inside && $0 == fence { n++; inside = (n == want); next }
  inside && $0 == "```" { exit }
  inside { print }' README.md; }

block '```sql' 1 | grep -v '^\.load ' >"$TMPDIR/readme.sql"
# The output is the plain block right after the SQL block.
awk 'f == 2 && $0 == "```" { exit } f == 2 { print } /^```sql$/ { s = 1 } s && /^```$/ && f == 0 { f = 1; next } f == 1 && /^```$/ { f = 2 }' \
  README.md >"$TMPDIR/expected"
LD_PRELOAD=${ZOR_SHELL_PRELOAD:-} "$shell" -header -column :memory: -cmd ".load $extension" \
  <"$TMPDIR/readme.sql" 2>&1 | sed 's/ *$//' >"$TMPDIR/printed"
if ! diff -u "$TMPDIR/expected" "$TMPDIR/printed"; then
  echo "The README's SQL prints what is not in the README (- README, + printed)."
  exit 1
fi
