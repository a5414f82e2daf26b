#!/usr/bin/env bash
# Runs one pgTAP file against the test backend's database.
#   pgtap.sh ENV_FILE TEST_FILE
set -euo pipefail
env_file=$1
test_file=$2
db_url=$(sed -n 's/^VENDIMO_TEST_DB_URL=//p' "$env_file")
# pg_prove passes -d on as a database name, so hand it the connection through libpq's variables.
for pair in $db_url; do
    case $pair in
    host=*) export PGHOST=${pair#host=} ;;
    port=*) export PGPORT=${pair#port=} ;;
    dbname=*) export PGDATABASE=${pair#dbname=} ;;
    user=*) export PGUSER=${pair#user=} ;;
    esac
done
exec pg_prove --verbose --failures "$test_file"
