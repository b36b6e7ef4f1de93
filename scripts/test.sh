#!/usr/bin/env bash
# Installs what is missing, builds and runs all tests.
# Usage: scripts/test.sh [PRESET [CTEST ARGUMENT]...]    (the default preset is release)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}

scripts/install-packages.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" --parallel "$(nproc)" "${@:2}"
