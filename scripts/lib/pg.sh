# Shell functions for a private PostgreSQL cluster reached only through a Unix socket in its own
# directory. Sourced by the local stack and the test harness.
#
# PostgreSQL refuses to run as root: as root the cluster belongs to the postgres user and its
# programs run through runuser; as anyone else they run directly.

PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}

pg_as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

# pg_init_cluster DIR [fast]: creates the cluster in DIR/data with its socket in DIR/socket.
# "fast" turns off fsync and synchronous commit (throw-away clusters for tests).
pg_init_cluster() {
    local dir=$1 mode=${2:-}
    mkdir -p "$dir/data" "$dir/socket"
    chmod 700 "$dir" "$dir/data" "$dir/socket"
    if [ "$(id -u)" -eq 0 ]; then
        chown -R postgres:postgres "$dir"
    fi
    pg_as_owner "$PG_BIN/initdb" -D "$dir/data" --no-sync -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=reject >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        return 1
    }
    {
        echo "listen_addresses = ''"
        echo "unix_socket_directories = '$dir/socket'"
        echo "unix_socket_permissions = 0700"
        echo "max_connections = 200"
        echo "shared_buffers = 128MB"
        if [ "$mode" = fast ]; then
            echo "fsync = off"
            echo "synchronous_commit = off"
            echo "full_page_writes = off"
        fi
    } | pg_as_owner tee -a "$dir/data/postgresql.conf" >/dev/null
}

# pg_start DIR PORT: starts the cluster and waits until it accepts connections.
pg_start() {
    local dir=$1 port=$2
    pg_as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -o "-p $port" -l "$dir/postgres.log" -w -t 60 start >/dev/null
}

# pg_stop DIR: stops the cluster if it runs.
pg_stop() {
    local dir=$1
    [ -f "$dir/data/postmaster.pid" ] || return 0
    pg_as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null 2>&1 || true
}

pg_running() {
    local dir=$1
    [ -f "$dir/data/postmaster.pid" ] && pg_as_owner "$PG_BIN/pg_ctl" -D "$dir/data" status >/dev/null 2>&1
}

# pg_conninfo DIR PORT: the libpq connection string of the cluster's superuser.
pg_conninfo() {
    echo "host=$1/socket port=$2 dbname=postgres user=postgres"
}

# new_secret: 32 random bytes as 64 hexadecimal characters.
new_secret() {
    od -An -tx1 -N32 /dev/urandom | tr -d ' \n'
}

# free_port: a TCP port nobody listens on right now.
free_port() {
    local port
    while :; do
        port=$((20000 + RANDOM % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
}

# wait_http URL SECONDS: waits until URL answers 200.
wait_http() {
    local url=$1 seconds=${2:-30} i
    for ((i = 0; i < seconds * 10; i++)); do
        if curl -fsS -o /dev/null "$url" 2>/dev/null; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}
