# Pieces the load benchmarks share: a throw-away backend restarted with production settings, and
# one timed run of wrk against the server or of pgbench against PostgreSQL. Sourced by the
# benchmark scripts after they set root, here, connections, threads, pool and io_threads and
# check that server_bin exists.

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

# pgbench_run SCRIPT SECONDS -> "transactions_per_second p99_ms"; pgbench_options adds -D
# variables of the script.
pgbench_options=()
pgbench_run() {
    local logs=$work/pgbench-$(basename "$1")
    rm -rf "$logs" && mkdir -p "$logs"
    local out
    out=$(pgbench -n -h "$pg_host" -p "$pg_port" -U postgres -c "$connections" -j "$threads" -T "$2" -M prepared \
        "${pgbench_options[@]}" \
        -l --log-prefix="$logs/tx" -f "$1" postgres 2>&1)
    echo "$out" >"$logs/summary.txt"
    local tps p99
    tps=$(awk '/^tps = / {print $3}' <<<"$out" | tail -1)
    # Per-transaction log lines: client transaction latency_us script epoch epoch_us
    p99=$(cat "$logs"/tx* | awk '{print $3}' | sort -n | awk '{v[NR]=$1} END {i=int(NR*0.99); if (i<1) i=1; printf "%.2f", v[i]/1000}')
    echo "$tps $p99"
}
