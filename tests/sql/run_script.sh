#!/usr/bin/env bash
# Runs an SQL script in the stock sqlite3 shell with orx_sqlite loaded, where it finds examples/,
# and compares what it prints with the expected text: the output,
# then the errors. The two are kept apart since the shell buffers only the output.
# Usage: run_script.sh SHELL EXTENSION SOURCE_DIR SCRIPT EXPECTED
# ZOR_SHELL_PRELOAD names libraries for the shell to load first, such as a sanitizer's runtime.
set -euo pipefail
shell=$1 extension=$2 source_dir=$3 script=$4 expected=$5
export TMPDIR
TMPDIR=$(mktemp -d)
trap 'rm -rf "$TMPDIR"' EXIT
# The script runs in a scratch folder that shows examples/ and tests/ of the source folder, so
# that what it writes stays out of the source; zormine is beside the extension's folder.
mkdir "$TMPDIR/work"
ln -s "$(cd "$source_dir" && pwd)"/{examples,tests} "$TMPDIR/work"
extension=$(cd "$(dirname "$extension")" && pwd)/$(basename "$extension")
export PATH="$(dirname "$(dirname "$extension")")/bin:$PATH"
cd "$TMPDIR/work"

output=$(LD_PRELOAD=${ZOR_SHELL_PRELOAD:-} "$shell" -echo -header -column run.db -cmd ".load $extension" <"$script" \
  2>"$TMPDIR/errors" || true)
if ! diff -u "$expected" <(printf '%s\n-- errors\n%s\n' "$output" "$(<"$TMPDIR/errors")"); then
  echo "The output of $script differs from $expected (- expected, + printed)."
  exit 1
fi
