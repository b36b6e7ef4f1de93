#!/usr/bin/env bash
# Loads orx_sqlite into the stock sqlite3 shell, from a working directory of its own, and checks
# that every SQL name of function_names.txt is registered; then closes the last connection, loads
# the extension again and checks once more. Usage: registers_every_name.sh SHELL EXTENSION NAMES
set -euo pipefail
shell=$1 extension=$2 names=$3
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT

count=$(wc -l <"$names")
list=$(tr '[:upper:]' '[:lower:]' <"$names" | sed "s/.*/'&'/" | paste -sd, -)
query="SELECT count(DISTINCT lower(name)) FROM pragma_function_list WHERE lower(name) IN ($list);"
output=$(LD_PRELOAD=${ZOR_SHELL_PRELOAD:-} "$shell" :memory: <<SQL
.load $extension
$query
SELECT getPredValue('<predVal>2.5</predVal>');
.open :memory:
.load $extension
$query
SQL
)
expected=$(printf '%s\n2.5\n%s' "$count" "$count")
if [[ $output != "$expected" ]]; then
  printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$output"
  exit 1
fi
