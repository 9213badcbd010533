#!/usr/bin/env bash
# Builds everything and runs every test (the project's PostgreSQL instance is
# started by CTest as a fixture and stopped at the end).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake --preset default -S "$root" >/dev/null
cmake --build "$root/build" -- --quiet
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"
