#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the programs need.
# Idempotent and quiet: does nothing when every package is there already.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev
  libpq-dev postgresql-15 postgresql-client-15
  mdbtools mdbtools-dev libglib2.0-dev
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth
  poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq >/dev/null
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
