#!/usr/bin/env bash
# Builds the system where need be, then imports the models in examples/ into a database in memory
# and scores a table of customers with them, trains one more from a table of purchases with
# zormine, printing each statement beside its result.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh
cmake --preset release >/dev/null
if ! build_log=$(cmake --build --preset release 2>&1); then
  echo "$build_log"
  exit 1
fi
# The demo writes its files in a scratch folder that shows examples/.
source_dir=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$source_dir/examples" "$work"
cd "$work"
PATH="$source_dir/build/release/bin:$PATH" sqlite3 -echo -header -column :memory: \
  -cmd ".load $source_dir/build/release/lib/orx_sqlite" <examples/demo.sql
