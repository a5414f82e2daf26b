#!/usr/bin/env bash
# Load benchmark of sales, run on demand (not part of the tests).
#
#   bench/sale_load.sh [SERVER_BIN]
#
# One shop, its owner signed in, and BENCH_PRODUCTS products with ample stock; BENCH_CONNECTIONS
# sellers (8) then sell two random products per sale at once: through the server
# (POST /rest/v1/rpc/create_sale with the owner's token, driven by wrk) and, in the same run,
# straight into PostgreSQL (the same procedure under the same role and claims, driven by pgbench).
# Prints sales per second, p99 latency and the server/raw ratio.
#
# Environment: BENCH_CONNECTIONS (8), BENCH_PRODUCTS (20), BENCH_SECONDS (15),
# BENCH_WARMUP_SECONDS (3), BENCH_THREADS (2), VENDIMO_DB_POOL_SIZE (16), VENDIMO_IO_THREADS (2).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
server_bin=${1:-$root/build/server/vendimo-server}
connections=${BENCH_CONNECTIONS:-8}
products=${BENCH_PRODUCTS:-20}
seconds=${BENCH_SECONDS:-15}
warmup=${BENCH_WARMUP_SECONDS:-3}
threads=${BENCH_THREADS:-2}
pool=${VENDIMO_DB_POOL_SIZE:-16}
io_threads=${VENDIMO_IO_THREADS:-2}

for tool in wrk pgbench psql curl python3; do
    command -v "$tool" >/dev/null || { echo "sale_load: $tool is not installed" >&2; exit 2; }
done
[ -x "$server_bin" ] || { echo "sale_load: no server binary at $server_bin (build it first)" >&2; exit 2; }

# shellcheck source=bench_common.sh
source "$here/bench_common.sh"

# The shop, made the way the operator makes one; its owner signs in with the printed password.
email=vendas@bench.local
created=$(VENDIMO_DB_URL=$db_url VENDIMO_JWT_SECRET=$(env_value VENDIMO_TEST_JWT_SECRET) \
    VENDIMO_STORAGE_DIR=$(env_value VENDIMO_TEST_STORAGE_DIR) \
    VENDIMO_MAIL_OUTBOX=$(env_value VENDIMO_TEST_OUTBOX) \
    "$server_bin" org create --name "Loja de Carga" --owner-email "$email" --owner-name "Vendedora")
password=$(sed -n 's/^password: //p' <<<"$created")
# json_field PATH... reads one value of the JSON on standard input (keys of nested objects).
json_field() { python3 -c 'import json, sys; v = json.load(sys.stdin)
for k in sys.argv[1:]: v = v[k]
print(v)' "$@"; }
session=$(curl -fsS "$url/auth/v1/token?grant_type=password" -H "apikey: $apikey" \
    -H 'Content-Type: application/json' -d "{\"email\":\"$email\",\"password\":\"$password\"}")
token=$(json_field access_token <<<"$session")
user_id=$(json_field user id <<<"$session")
[ -n "$token" ] && [ -n "$user_id" ] || { echo "sale_load: could not sign in: $session" >&2; exit 1; }

rpc() {
    curl -fsS "$url/rest/v1/rpc/$1" -H "apikey: $apikey" -H "Authorization: Bearer $token" \
        -H 'Content-Type: application/json' -d "$2"
}
ids=()
for n in $(seq "$products"); do
    product=$(rpc create_product "{\"p_name\":\"Produto $n\",\"p_description\":null,\"p_barcode\":null,
        \"p_sector_id\":null,\"p_unit_id\":\"00000000-0000-4000-8000-000000000001\",\"p_min_stock\":0,
        \"p_sale_price\":10,\"p_initial_stock\":1000000,\"p_purchase_price\":5}")
    ids+=("$(json_field id <<<"$product")")
done
# pgbench picks the products by number from this list, outside the shop's own tables.
psql -X -q -v ON_ERROR_STOP=1 -d "$db_url" <<SQL
create schema bench;
create table bench.products (n integer primary key, id uuid not null);
insert into bench.products select n, (string_to_array('$(IFS=,; echo "${ids[*]}")', ','))[n]::uuid
from generate_series(1, $products) n;
SQL

export BENCH_TOKEN=$token
export BENCH_PRODUCT_IDS
BENCH_PRODUCT_IDS=$(IFS=,; echo "${ids[*]}")
claims="{\"sub\":\"$user_id\",\"role\":\"authenticated\"}"

wrk_run "$here/sale_load.lua" "$warmup" >/dev/null
read -r rps p99 errors < <(wrk_run "$here/sale_load.lua" "$seconds")
pgbench_options=(-D products="$products" -D claims="$claims")
pgbench_run "$here/sale_load.pgbench.sql" "$warmup" >/dev/null
read -r tps raw_p99 < <(pgbench_run "$here/sale_load.pgbench.sql" "$seconds")
ratio=$(awk -v a="$rps" -v b="$tps" 'BEGIN {printf "%.2f", a / b}')
sold=$(psql -X -q -t -A -d "$db_url" -c "select count(*) from public.sales")
echo "sellers $connections, $products products, $seconds s each, pool $pool, io threads $io_threads, $(nproc) cores"
printf 'sale     server %9.0f req/s  p99 %6s ms | raw %9.0f tx/s  p99 %6s ms | ratio %s%s\n' \
    "$rps" "$p99" "$tps" "$raw_p99" "$ratio" "$([ "$errors" != 0 ] && echo "  ($errors non-2xx!)")"
echo "sales stored: $sold"
