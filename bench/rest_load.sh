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

# shellcheck source=bench_common.sh
source "$here/bench_common.sh"

psql -X -q -v ON_ERROR_STOP=1 -d "$db_url" -f "$here/rest_schema.sql"
sleep 1
check=$(curl -fsS "$url/rest/v1/bench_orders?select=id,customer:bench_customers(name)&customer_id=eq.1&limit=1" \
    -H "apikey: $apikey")
case $check in *'"customer"'*) ;; *) echo "rest_load: the server does not see the schema: $check" >&2; exit 1 ;; esac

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
