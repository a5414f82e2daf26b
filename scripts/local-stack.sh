#!/usr/bin/env bash
# The local backend: a private PostgreSQL cluster and vendimo-server, kept in the user's data
# directory (for root, /var/lib/vendimo, since the postgres user cannot enter /root).
#
#   local-stack.sh start    create the cluster the first time, migrate, start both; on the
#                           first start also create the demonstration organization and print
#                           its administrator's e-mail and password (shown only then)
#   local-stack.sh stop     stop both
#   local-stack.sh status   say whether they run and where
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=lib/pg.sh
. "$here/lib/pg.sh"

if [ "$(id -u)" -eq 0 ]; then
    data=${VENDIMO_DATA_DIR:-/var/lib/vendimo}
else
    data=${VENDIMO_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/vendimo}
fi
server_bin=${VENDIMO_SERVER_BIN:-$here/../build/server/vendimo-server}
pg_dir=$data/postgres
pg_port=54322
listen=${VENDIMO_LISTEN:-127.0.0.1:54321}
pid_file=$data/server.pid
log_file=$data/server.log
demo_org="Loja Demonstração"
demo_email=admin@loja-demonstracao.local

server_running() {
    [ -f "$pid_file" ] && kill -0 "$(cat "$pid_file")" 2>/dev/null
}

server_env() {
    export VENDIMO_DB_URL
    VENDIMO_DB_URL=$(pg_conninfo "$pg_dir" "$pg_port")
    export VENDIMO_JWT_SECRET
    VENDIMO_JWT_SECRET=$(cat "$data/jwt-secret")
    export VENDIMO_LISTEN=$listen
    export VENDIMO_STORAGE_DIR=$data/storage
    export VENDIMO_MAIL_OUTBOX=$data/outbox
}

# psql against the local cluster, as its superuser, through the cluster's socket.
local_psql() {
    "$PG_BIN/psql" -X -q -t -A -v ON_ERROR_STOP=1 -d "$(pg_conninfo "$pg_dir" "$pg_port")" "$@"
}

# The demonstration organization, made only while the database has no organization at all. Its
# administrator's password lives in this function's output alone: it is printed once, never
# written to a file, and must be replaced at the first sign-in.
create_demo_org() {
    if [ "$(local_psql -c 'select exists (select from public.organizations)')" != f ]; then
        return 0
    fi
    local output password
    if ! output=$("$server_bin" org create --name "$demo_org" --owner-email "$demo_email" \
        --owner-name "Administrador"); then
        echo "Could not create the demonstration organization; it is tried again at the next start." >&2
        return 0
    fi
    password=$(printf '%s\n' "$output" | sed -n 's/^password: //p')
    echo
    echo "Demonstration organization \"$demo_org\" created. Its administrator:"
    echo "  E-mail:   $demo_email"
    if [ -n "$password" ]; then
        echo "  Password: $password"
        echo "  (shown only now and stored nowhere; it must be changed at the first sign-in)"
    else
        echo "  (an existing account, with its own password)"
    fi
}

describe() {
    server_env
    echo "Backend:          http://$listen"
    echo "Publishable key:  $("$server_bin" key anon)"
    echo "E-mail outbox:    $data/outbox"
    echo "Server log:       $log_file"
}

start() {
    mkdir -p "$data"
    chmod 700 "$data"
    # The postgres user must be able to reach its cluster inside the data directory, at every
    # start (not only the first).
    if [ "$(id -u)" -eq 0 ]; then
        chmod 711 "$data"
    fi
    if [ ! -s "$data/jwt-secret" ]; then
        (umask 077 && new_secret >"$data/jwt-secret")
    fi
    mkdir -p "$data/storage" "$data/outbox"
    if [ ! -d "$pg_dir/data" ]; then
        pg_init_cluster "$pg_dir"
    fi
    if ! pg_running "$pg_dir"; then
        pg_start "$pg_dir" "$pg_port"
    fi
    server_env
    if server_running; then
        echo "The local backend is already running (pid $(cat "$pid_file"))."
        describe
        return 0
    fi
    "$server_bin" migrate >/dev/null
    nohup "$server_bin" serve >>"$log_file" 2>&1 &
    echo $! >"$pid_file"
    if ! wait_http "http://$listen/health" 30; then
        echo "vendimo-server did not come up; see $log_file" >&2
        tail -n 20 "$log_file" >&2
        exit 1
    fi
    echo "The local backend is running."
    describe
    create_demo_org
}

stop() {
    if server_running; then
        kill "$(cat "$pid_file")"
        for _ in $(seq 50); do server_running || break; sleep 0.1; done
    fi
    rm -f "$pid_file"
    pg_stop "$pg_dir"
    echo "The local backend is stopped."
}

status() {
    if server_running && pg_running "$pg_dir"; then
        echo "The local backend is running (pid $(cat "$pid_file"))."
        describe
    else
        echo "The local backend is not running."
        return 1
    fi
}

case "${1:-start}" in
start) start ;;
stop) stop ;;
status) status ;;
*) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
