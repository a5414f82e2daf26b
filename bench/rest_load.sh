#!/usr/bin/env bash
# Load benchmark of /rest/v1 against PostgreSQL itself, run on demand (not part of the tests).
#
#   bench/rest_load.sh [SERVER_BIN]
#
# Starts a throw-away PostgreSQL cluster and vendimo-server (tests/harness/backend.sh with a state
# directory under /tmp), loads bench/rest_schema.sql, then for each scenario drives the server with
# wrk over keep-alive HTTP and PostgreSQL with pgbench (prepared statements, Unix socket), both with
# the same number of connections, and prints throughput, p99 latency and the server/raw ratio.
#
# Environment: BENCH_CONNECTIONS (32), BENCH_SECONDS (15), BENCH_WARMUP_SECONDS (3),
# BENCH_THREADS (2, of wrk and pgbench), VENDIMO_DB_POOL_SIZE (16), VENDIMO_IO_THREADS (2).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
server_bin=${1:-$root/build/server/vendimo-server}
connections=${BENCH_CONNECTIONS:-32}
seconds=${BENCH_SECONDS:-15}
warmup=${BENCH_WARMUP_SECONDS:-3}
threads=${BENCH_THREADS:-2}
pool=${VENDIMO_DB_POOL_SIZE:-16}
io_threads=${VENDIMO_IO_THREADS:-2}

for tool in wrk pgbench psql curl; do
    command -v "$tool" >/dev/null || { echo "rest_load: $tool is not installed" >&2; exit 2; }
done
[ -x "$server_bin" ] || { echo "rest_load: no server binary at $server_bin (build it first)" >&2; exit 2; }

state=$(mktemp -d /tmp/vendimo-bench.XXXXXX)
cleanup() {
    bash "$root/tests/harness/backend.sh" stop "$state" >/dev/null 2>&1 || true
    rm -rf "$state"
}
trap cleanup EXIT

echo "starting a throw-away backend in $state ..."
bash "$root/tests/harness/backend.sh" start "$state" "$server_bin" >/dev/null
# The harness empties the state directory on start: the benchmark's own files come after.
work=$state/work
mkdir -p "$work"
env_value() { sed -n "s/^$1=//p" "$state/backend.env"; }
db_url=$(env_value VENDIMO_TEST_DB_URL)
apikey=$(env_value VENDIMO_TEST_ANON_KEY)

# The harness server logs every request (debug) with default pool settings: restart it the way
# it would run in production, with the pool and thread counts under test.
kill "$(cat "$state/server.pid")"
while kill -0 "$(cat "$state/server.pid")" 2>/dev/null; do sleep 0.1; done
url=$(env_value VENDIMO_TEST_URL)
(
    export VENDIMO_DB_URL=$db_url
    export VENDIMO_JWT_SECRET=$(env_value VENDIMO_TEST_JWT_SECRET)
    export VENDIMO_LISTEN=${url#http://}
    export VENDIMO_STORAGE_DIR=$(env_value VENDIMO_TEST_STORAGE_DIR)
    export VENDIMO_MAIL_OUTBOX=$(env_value VENDIMO_TEST_OUTBOX)
    export VENDIMO_LOG_LEVEL=info
    export VENDIMO_DB_POOL_SIZE=$pool
    export VENDIMO_IO_THREADS=$io_threads
    nohup "$server_bin" serve >"$state/server.log" 2>&1 &
    echo $! >"$state/server.pid"
)
for _ in $(seq 100); do curl -fsS -o /dev/null "$url/health" 2>/dev/null && break; sleep 0.1; done

psql -X -q -v ON_ERROR_STOP=1 -d "$db_url" -f "$here/rest_schema.sql"
sleep 1
check=$(curl -fsS "$url/rest/v1/bench_orders?select=id,customer:bench_customers(name)&customer_id=eq.1&limit=1" \
    -H "apikey: $apikey")
case $check in *'"customer"'*) ;; *) echo "rest_load: the server does not see the schema: $check" >&2; exit 1 ;; esac

# pgbench connects the way the server does: Unix socket, same database and user.
pg_host=$(sed -n 's/.*host=\([^ ]*\).*/\1/p' <<<"$db_url")
pg_port=$(sed -n 's/.*port=\([^ ]*\).*/\1/p' <<<"$db_url")

# wrk_run SCRIPT SECONDS -> "requests_per_second p99_ms errors"
wrk_run() {
    local out
    out=$(BENCH_APIKEY=$apikey wrk -t"$threads" -c"$connections" -d"$2"s --latency -s "$1" "$url")
    echo "$out" >"$work/wrk-$(basename "$1").txt"
    local rps p99 non2xx
    rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
    p99=$(awk '$1 == "99%" {v=$2; if (v ~ /us$/) {sub(/us$/, "", v); v/=1000} else if (v ~ /ms$/) {sub(/ms$/, "", v)} else if (v ~ /s$/) {sub(/s$/, "", v); v*=1000}; printf "%.2f", v}' <<<"$out")
    non2xx=$(awk '/Non-2xx/ {print $5}' <<<"$out")
    echo "$rps $p99 ${non2xx:-0}"
}

# pgbench_run SCRIPT SECONDS -> "transactions_per_second p99_ms"
pgbench_run() {
    local logs=$work/pgbench-$(basename "$1")
    rm -rf "$logs" && mkdir -p "$logs"
    local out
    out=$(pgbench -n -h "$pg_host" -p "$pg_port" -U postgres -c "$connections" -j "$threads" -T "$2" -M prepared \
        -l --log-prefix="$logs/tx" -f "$1" postgres 2>&1)
    echo "$out" >"$logs/summary.txt"
    local tps p99
    tps=$(awk '/^tps = / {print $3}' <<<"$out" | tail -1)
    # Per-transaction log lines: client transaction latency_us script epoch epoch_us
    p99=$(cat "$logs"/tx* | awk '{print $3}' | sort -n | awk '{v[NR]=$1} END {i=int(NR*0.99); if (i<1) i=1; printf "%.2f", v[i]/1000}')
    echo "$tps $p99"
}

scenario() {
    local name=$1 lua=$2 pgsql=$3
    wrk_run "$lua" "$warmup" >/dev/null
    read -r rps p99 errors < <(wrk_run "$lua" "$seconds")
    pgbench_run "$pgsql" "$warmup" >/dev/null
    read -r tps raw_p99 < <(pgbench_run "$pgsql" "$seconds")
    local ratio
    ratio=$(awk -v a="$rps" -v b="$tps" 'BEGIN {printf "%.2f", a / b}')
    printf '%-8s server %9.0f req/s  p99 %6s ms | raw %9.0f tx/s  p99 %6s ms | ratio %s%s\n' \
        "$name" "$rps" "$p99" "$tps" "$raw_p99" "$ratio" "$([ "$errors" != 0 ] && echo "  ($errors non-2xx!)")"
}

echo "connections $connections, $seconds s each, pool $pool, io threads $io_threads, $(nproc) cores"
scenario embed "$here/rest_embed.lua" "$here/rest_embed.pgbench.sql"
scenario rpc "$here/rest_rpc.lua" "$here/rest_rpc.pgbench.sql"
