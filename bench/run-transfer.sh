#!/usr/bin/env bash
# Builds and runs the transfer benchmark against a private PostgreSQL instance.
#   bench/run-transfer.sh [ROUNDS [ROWS...]]
# BUILD_DIR (default build) is the build folder; PG_DIR (default
# BUILD_DIR/pg-bench) the instance folder. The instance is stopped at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
pgdir=${PG_DIR:-$build/pg-bench}

if [[ ! -f $build/build.ninja && ! -f $build/Makefile ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target transfer_copy_bench mdbreader >/dev/null

bash "$root/scripts/pg-instance.sh" start "$pgdir"
trap 'bash "$root/scripts/pg-instance.sh" stop "$pgdir"' EXIT
eval "$(bash "$root/scripts/pg-instance.sh" env "$pgdir")"
"$build/bin/transfer_copy_bench" "$@"
