#!/usr/bin/env bash
# Builds the system where need be, then imports the models in examples/ into a database in memory
# and scores a table of customers with them, printing each statement beside its result.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh
cmake --preset release >/dev/null
if ! build_log=$(cmake --build --preset release 2>&1); then
  echo "$build_log"
  exit 1
fi
sqlite3 -echo -header -column :memory: -cmd ".load build/release/lib/orx_sqlite" <examples/demo.sql
