#!/usr/bin/env bash
# The test backend: a throw-away PostgreSQL cluster and vendimo-server on a free port, started once
# per test run. Writes STATE/backend.env (key=value lines) for the tests to read.
#
#   backend.sh start STATE SERVER_BIN
#   backend.sh stop STATE
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../scripts/lib/pg.sh
. "$here/../../scripts/lib/pg.sh"

action=$1
state=$2

start() {
    local server_bin=$1
    stop || true
    rm -rf "$state"
    mkdir -p "$state"
    # The cluster lives under /tmp: the postgres user must be able to reach it when we are root.
    local cluster
    cluster=$(mktemp -d /tmp/vendimo-test-pg.XXXXXX)
    echo "$cluster" >"$state/cluster-dir"
    pg_init_cluster "$cluster" fast
    local pg_port
    pg_port=$(free_port)
    echo "$pg_port" >"$state/pg-port"
    pg_start "$cluster" "$pg_port"

    local secret port
    secret=$(new_secret)
    port=$(free_port)
    export VENDIMO_DB_URL
    VENDIMO_DB_URL=$(pg_conninfo "$cluster" "$pg_port")
    export VENDIMO_JWT_SECRET=$secret
    export VENDIMO_LISTEN=127.0.0.1:$port
    export VENDIMO_STORAGE_DIR=$state/storage
    export VENDIMO_MAIL_OUTBOX=$state/outbox
    export VENDIMO_LOG_LEVEL=debug
    # The shared server serves many tests at once: its rate limits are raised; tests of the
    # limits start a server of their own.
    export VENDIMO_AUTH_REQUESTS_PER_MINUTE=1000000
    export VENDIMO_EMAILS_PER_HOUR=1000000
    export VENDIMO_CODE_INTERVAL_SECONDS=0
    export VENDIMO_CODES_PER_EMAIL_PER_DAY=1000000
    export VENDIMO_CODE_FAILURES_PER_EMAIL_PER_DAY=1000000
    export VENDIMO_CODE_FAILURES_PER_CLIENT_PER_DAY=1000000
    export VENDIMO_PASSWORD_FAILURES_PER_HOUR=1000000
    # Links may lead back to the local page the client tests listen on; no other loopback port.
    export VENDIMO_AUTH_REDIRECT_URLS=http://localhost:3000
    mkdir -p "$VENDIMO_STORAGE_DIR" "$VENDIMO_MAIL_OUTBOX"

    "$server_bin" migrate >"$state/migrate.log" 2>&1 || { cat "$state/migrate.log" >&2; exit 1; }
    # pgTAP for the database tests, in a schema of its own so the API never exposes it.
    "$PG_BIN/psql" -X -q -d "$VENDIMO_DB_URL" -v ON_ERROR_STOP=1 \
        -c "create schema if not exists tap; create extension if not exists pgtap schema tap; grant usage on schema tap to anon, authenticated, service_role;" >/dev/null
    # Database tests act as a signed-in user the way the server does: role and claims set for the
    # rest of the transaction.
    "$PG_BIN/psql" -X -q -d "$VENDIMO_DB_URL" -v ON_ERROR_STOP=1 -c "
        create function tap.sign_in(p_user uuid) returns void language sql as \$\$
            select set_config('role', 'authenticated', true),
                   set_config('request.jwt.claims',
                              json_build_object('sub', p_user, 'role', 'authenticated')::text, true);
        \$\$;" >/dev/null
    # What the migrations created, before any test adds scratch tables and functions of its own:
    # the schema rules are checked on these.
    "$PG_BIN/psql" -X -q -d "$VENDIMO_DB_URL" -v ON_ERROR_STOP=1 -c "
        create table tap.migrated_objects as
            select c.oid from pg_class c join pg_namespace n on n.oid = c.relnamespace
             where n.nspname in ('public', 'app_private')
            union all
            select p.oid from pg_proc p join pg_namespace n on n.oid = p.pronamespace
             where n.nspname in ('public', 'app_private');
        grant select on tap.migrated_objects to anon, authenticated, service_role;" >/dev/null
    nohup "$server_bin" serve >"$state/server.log" 2>&1 &
    echo $! >"$state/server.pid"
    if ! wait_http "http://127.0.0.1:$port/health" 30; then
        echo "vendimo-server did not come up:" >&2
        cat "$state/server.log" >&2
        exit 1
    fi
    {
        echo "VENDIMO_TEST_URL=http://127.0.0.1:$port"
        echo "VENDIMO_TEST_ANON_KEY=$("$server_bin" key anon)"
        echo "VENDIMO_TEST_SERVICE_KEY=$("$server_bin" key service_role)"
        echo "VENDIMO_TEST_DB_URL=$VENDIMO_DB_URL"
        echo "VENDIMO_TEST_JWT_SECRET=$secret"
        echo "VENDIMO_TEST_OUTBOX=$VENDIMO_MAIL_OUTBOX"
        echo "VENDIMO_TEST_STORAGE_DIR=$VENDIMO_STORAGE_DIR"
        echo "VENDIMO_TEST_SERVER_BIN=$server_bin"
        echo "VENDIMO_TEST_SERVER_LOG=$state/server.log"
    } >"$state/backend.env.tmp"
    mv "$state/backend.env.tmp" "$state/backend.env"
    echo "test backend on port $port"
}

stop() {
    if [ -f "$state/server.pid" ]; then
        kill "$(cat "$state/server.pid")" 2>/dev/null || true
        rm -f "$state/server.pid"
    fi
    if [ -f "$state/cluster-dir" ]; then
        local cluster
        cluster=$(cat "$state/cluster-dir")
        pg_stop "$cluster"
        rm -rf "$cluster"
        rm -f "$state/cluster-dir"
    fi
}

case "$action" in
start) start "$3" ;;
stop) stop ;;
*) echo "usage: $0 start STATE SERVER_BIN | stop STATE" >&2; exit 2 ;;
esac
