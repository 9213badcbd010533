#!/usr/bin/env bash
# Starts the project's PostgreSQL instance (service "SQLEXPRESS", so the
# server name Dunvale presets, COMPUTERNAME\SQLEXPRESS, answers) and opens
# Dunvale. Without a display it drives Dunvale through its four phases
# offscreen instead, prints Dunvale.log and leaves the installed database
# "TeskDATA" in the instance for inspection.
#
#   bash scripts/run-dunvale.sh            build, start the instance, run
#   bash scripts/run-dunvale.sh --stop     stop the instance again
# BUILD_DIR (default build) is the build folder; the instance lives in
# BUILD_DIR/pg-run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
instance=$build/pg-run

if [[ ${1:-} == --stop ]]; then
    bash "$root/scripts/pg-instance.sh" stop "$instance"
    exit 0
fi

bash "$root/scripts/install-deps.sh"
if [[ ! -f $build/build.ninja ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target Dunvale dunvale-drive -- --quiet

bash "$root/scripts/pg-instance.sh" start "$instance"
eval "$(bash "$root/scripts/pg-instance.sh" env "$instance")"

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
    status=0
    "$build/bin/Dunvale" || status=$?
else
    echo "No display: driving Dunvale through its four phases offscreen."
    status=0
    QT_QPA_PLATFORM=offscreen "$build/bin/dunvale-drive" || status=$?
    echo
    echo "----- $build/bin/Dunvale.log"
    cat "$build/bin/Dunvale.log" 2>/dev/null || echo "(no log)"
    echo "-----"
    if [[ $status -eq 0 ]]; then
        cat <<EOT
The database TeskDATA stays in the instance for inspection, for example:
  eval "\$(bash scripts/pg-instance.sh env $instance)"
  psql "service=SQLEXPRESS dbname=TeskDATA" -c '\dt'
Stop the instance with: ${BUILD_DIR:+BUILD_DIR=$BUILD_DIR }bash scripts/run-dunvale.sh --stop
EOT
    fi
fi
exit $status
