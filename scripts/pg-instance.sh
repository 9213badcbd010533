#!/usr/bin/env bash
# A private PostgreSQL 15 server for tests, benchmarks and the demo.
#
#   pg-instance.sh start DIR   start (creating it on first use) the instance in DIR
#   pg-instance.sh stop DIR    stop it (harmless when it is not running)
#   pg-instance.sh env DIR     print the export lines that point clients at it
#
# DIR holds the data folder, the socket folder, the server log, the chosen
# TCP port (kept, so a restart reuses it), the service file pg_service.conf
# with the service "SQLEXPRESS", and login.env with the password login role.
# The superuser role is named after the OS user running this script and logs
# in without a password over the local socket (peer); every other role, and
# every TCP connection, authenticates with a password (scram-sha-256).
# Run as root, the server itself runs as the "postgres" OS user.
set -euo pipefail

PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
SERVICE=SQLEXPRESS
LOGIN_ROLE=meridel_login
LOGIN_PASSWORD=meridel_pw

usage() {
    echo "usage: $0 start|stop|env DIR" >&2
    exit 2
}

[[ $# -eq 2 ]] || usage
action=$1
dir=$(realpath -m -- "$2")
data=$dir/data
sock=$dir/socket
logdir=$dir/log
portfile=$dir/port
superuser=$(id -un)

# The server refuses to run as root.
if [[ $(id -u) -eq 0 ]]; then
    server_user=postgres
    as_server() { runuser -u "$server_user" -- "$@"; }
else
    server_user=$superuser
    as_server() { "$@"; }
fi

fail() {
    echo "pg-instance: $*" >&2
    for f in "$dir/setup.log" "$logdir/server.log"; do
        [[ -s $f ]] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
    done
    exit 1
}

running() {
    [[ -f $data/PG_VERSION ]] && as_server "$PGBIN/pg_ctl" status -D "$data" >/dev/null 2>&1
}

port_in_use() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

pick_port() {
    local p tries
    for ((tries = 0; tries < 200; tries++)); do
        p=$((20000 + RANDOM % 20000))
        port_in_use "$p" || { echo "$p"; return; }
    done
    fail "no free TCP port found"
}

write_client_files() {
    local port=$1
    cat >"$dir/pg_service.conf" <<EOF
[$SERVICE]
host=$sock
port=$port
dbname=postgres
EOF
    cat >"$dir/login.env" <<EOF
MERIDEL_PG_LOGIN=$LOGIN_ROLE
MERIDEL_PG_PASSWORD=$LOGIN_PASSWORD
EOF
    chmod 0644 "$dir/pg_service.conf" "$dir/login.env"
}

init_cluster() {
    rm -rf "$data"
    mkdir -p "$data"
    chown "$server_user" "$data" 2>/dev/null || true
    chmod 0700 "$data"
    as_server "$PGBIN/initdb" -D "$data" -U "$superuser" -E UTF8 --locale=C.UTF-8 \
        --auth-local=peer --auth-host=scram-sha-256 >>"$dir/setup.log" 2>&1 \
        || fail "initdb failed"
    as_server tee "$data/pg_hba.conf" >/dev/null <<EOF
# TYPE  DATABASE USER          ADDRESS        METHOD
local   all      $superuser    peer
local   all      all           scram-sha-256
host    all      all           127.0.0.1/32   scram-sha-256
host    all      all           ::1/128        scram-sha-256
EOF
    as_server tee -a "$data/postgresql.conf" >/dev/null <<EOF

# Private instance settings
include_if_exists = 'instance.conf'
lc_messages = 'C'
password_encryption = 'scram-sha-256'
logging_collector = off
EOF
}

start() {
    mkdir -p "$dir"
    chmod 0755 "$dir"
    if [[ $server_user != "$superuser" ]]; then
        as_server test -x "$dir" || fail "the $server_user user cannot reach $dir (a parent folder is not searchable)"
    fi
    mkdir -p "$sock" "$logdir"
    chown "$server_user" "$sock" "$logdir" 2>/dev/null || true
    chmod 0755 "$sock" "$logdir"

    if running; then
        write_client_files "$(cat "$portfile")"
        return 0
    fi
    [[ -f $data/PG_VERSION ]] || init_cluster

    local port fresh=0
    if [[ -s $portfile ]]; then
        port=$(cat "$portfile")
    else
        port=$(pick_port)
        fresh=1
    fi
    local attempt
    for attempt in 1 2 3 4 5; do
        as_server tee "$data/instance.conf" >/dev/null <<EOF
port = $port
listen_addresses = '127.0.0.1'
unix_socket_directories = '$sock'
EOF
        # fd 9 holds the instance lock; the server must not inherit it.
        if as_server "$PGBIN/pg_ctl" start -D "$data" -w -t 60 -s -l "$logdir/server.log" \
            >>"$dir/setup.log" 2>&1 9>&-; then
            break
        fi
        # A port chosen just now may have been taken meanwhile: pick again.
        if [[ $fresh -eq 1 && $attempt -lt 5 ]] && port_in_use "$port"; then
            port=$(pick_port)
            continue
        fi
        fail "the server did not start"
    done
    echo "$port" >"$portfile"
    write_client_files "$port"

    "$PGBIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$sock" -p "$port" -U "$superuser" -d postgres \
        >>"$dir/setup.log" 2>&1 <<EOF || fail "could not create the login role"
SET client_min_messages = warning;
DO \$\$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '$LOGIN_ROLE') THEN
        CREATE ROLE $LOGIN_ROLE LOGIN CREATEDB CREATEROLE;
    END IF;
END
\$\$;
ALTER ROLE $LOGIN_ROLE PASSWORD '$LOGIN_PASSWORD';
EOF
}

stop() {
    running || return 0
    as_server "$PGBIN/pg_ctl" stop -D "$data" -m fast -w -t 60 -s >>"$dir/setup.log" 2>&1 \
        || fail "the server did not stop"
}

print_env() {
    [[ -s $portfile ]] || fail "no instance in $dir (run: $0 start $dir)"
    local port
    port=$(cat "$portfile")
    cat <<EOF
export PGSERVICEFILE=$dir/pg_service.conf
export MERIDEL_PG_INSTANCE=$dir
export MERIDEL_PG_PORT=$port
export MERIDEL_PG_SOCKET=$sock
export MERIDEL_PG_LOGIN=$LOGIN_ROLE
export MERIDEL_PG_PASSWORD=$LOGIN_PASSWORD
EOF
}

case $action in
start)
    mkdir -p "$dir"
    exec 9>"$dir/.lock"
    flock 9
    start
    ;;
stop)
    [[ -d $dir ]] || exit 0
    exec 9>"$dir/.lock"
    flock 9
    stop
    ;;
env) print_env ;;
*) usage ;;
esac
