#!/usr/bin/env bash
# Builds and runs the grid binding benchmark against a private PostgreSQL
# instance, offscreen.   bench/run-grid-bind.sh [SMALL] [BIG] [ROUNDS]
# BUILD_DIR (default build) is the build folder; PG_DIR (default
# BUILD_DIR/pg-bench) the instance folder. The instance is stopped at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
pgdir=${PG_DIR:-$build/pg-bench}

if [[ ! -f $build/build.ninja && ! -f $build/Makefile ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target grid_bind_bench >/dev/null

bash "$root/scripts/pg-instance.sh" start "$pgdir"
trap 'bash "$root/scripts/pg-instance.sh" stop "$pgdir"' EXIT
eval "$(bash "$root/scripts/pg-instance.sh" env "$pgdir")"
QT_QPA_PLATFORM=offscreen "$build/bin/grid_bind_bench" "$@"
