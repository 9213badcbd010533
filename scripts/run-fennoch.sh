#!/usr/bin/env bash
# Starts the project's PostgreSQL instance (service "SQLEXPRESS"), installs
# the product database TeskDATA with Dunvale's engine when the instance lacks
# it (empty tables), registers Sorvane's text control (the window's
# Access-path field) and opens Fennoch with the sample transfer/sample/Toval.mdb
# to choose. Without a display it drives the window offscreen instead: both
# connection tests, the start tool, a run to its end (each per-row prompt
# answered with Ignore), then prints every table's final row and the rows
# each destination table holds.
#
#   bash scripts/run-fennoch.sh            build, start the instance, run
#   bash scripts/run-fennoch.sh --stop     stop the instance again
# BUILD_DIR (default build) is the build folder; the instance lives in
# BUILD_DIR/pg-run, the class registry in BUILD_DIR/registry.json.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$root/build}")
instance=$build/pg-run
# The sample's path relative to the project's folder, where the programs run.
sample=transfer/sample/Toval.mdb

if [[ ${1:-} == --stop ]]; then
    bash "$root/scripts/pg-instance.sh" stop "$instance"
    exit 0
fi

bash "$root/scripts/install-deps.sh"
if [[ ! -f $build/build.ninja ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target Fennoch fennoch-drive Sorvane -- --quiet

bash "$root/scripts/pg-instance.sh" start "$instance"
eval "$(bash "$root/scripts/pg-instance.sh" env "$instance")"

# The path field is the control registered as "Sorvane.ctlTextControl".
export MERIDEL_REGISTRY=$build/registry.json
sorvane=$build/lib/libSorvane.so

cd "$root"
status=0
if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
    "$build/bin/fennoch-drive" --register "$sorvane" --install-only
    echo "Choose $root/$sample with the \"...\" button."
    "$build/bin/Fennoch" || status=$?
else
    echo "No display: driving Fennoch through a whole transfer offscreen."
    QT_QPA_PLATFORM=offscreen "$build/bin/fennoch-drive" --register "$sorvane" --mdb "$sample" || status=$?
    if [[ $status -eq 0 ]]; then
        cat <<EOT

The database TeskDATA stays in the instance for inspection, for example:
  eval "\$(bash scripts/pg-instance.sh env $instance)"
  psql "service=SQLEXPRESS dbname=TeskDATA" -c 'select count(*) from zr26_pdcparm'
Stop the instance with: ${BUILD_DIR:+BUILD_DIR=$BUILD_DIR }bash scripts/run-fennoch.sh --stop
EOT
    fi
fi
exit $status
