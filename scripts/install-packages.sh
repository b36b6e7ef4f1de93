#!/usr/bin/env bash
# Installs the Debian packages that the build needs, and those named as arguments, unless they are
# there already.
set -euo pipefail

# Python with numpy and scipy is an independent program that some tests check figures with.
packages=(g++ cmake ninja-build libicu-dev libxerces-c-dev libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev python3 python3-numpy python3-scipy "$@")

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query --show --showformat='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ $status == installed ]] || missing+=("$package")
done
((${#missing[@]} > 0)) || exit 0

echo "Installing ${missing[*]}"
as_root=()
((EUID == 0)) || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
