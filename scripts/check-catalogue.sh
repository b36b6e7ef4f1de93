#!/usr/bin/env bash
# Checks that the message numbers named in the messages.h files and the texts in the catalogue
# given as the argument match one to one.
set -euo pipefail
catalogue=$(realpath "$1")
cd "$(dirname "$0")/.."

named=$(find platform src tools -name messages.h -exec cat {} + |
  sed -nE 's/^ *k[A-Za-z0-9]+ = ([0-9]{4,5}),.*/\1/p' | sort -u)
texts=$(grep -oE '^[0-9]+' "$catalogue" | sort)

if ! difference=$(diff <(echo "$named") <(echo "$texts")); then
  echo "Numbers without a text (<), and texts that are repeated or have no name (>):"
  grep '^[<>]' <<<"$difference"
  exit 1
fi
echo "$(wc -l <<<"$named") messages, each with one text."
