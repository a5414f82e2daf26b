#!/usr/bin/env bash
# Migration order, against scratch databases of the test backend's cluster:
#  - a database that already holds the released migrations, migrated forward, ends with the same
#    schema as a fresh database migrated in one go;
#  - a new file that sorts before the newest applied one is refused, and nothing is applied.
#   migrations.sh ENV_FILE DB_ROOT
set -euo pipefail
env_file=$1
db_root=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../scripts/lib/pg.sh
. "$here/../../scripts/lib/pg.sh"

value() { sed -n "s/^$1=//p" "$env_file"; }
admin_url=$(value VENDIMO_TEST_DB_URL)
server_bin=$(value VENDIMO_TEST_SERVER_BIN)
url_of() { echo "${admin_url/dbname=postgres/dbname=$1}"; }
export PGOPTIONS='-c client_min_messages=warning'

work=$(mktemp -d)
databases=(migrations_fresh migrations_upgraded)
cleanup() {
    for db in "${databases[@]}"; do
        "$PG_BIN/psql" -X -q -d "$admin_url" -c "drop database if exists $db with (force)" >/dev/null 2>&1 || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
for db in "${databases[@]}"; do
    "$PG_BIN/psql" -X -q -d "$admin_url" -v ON_ERROR_STOP=1 \
        -c "drop database if exists $db with (force)" -c "create database $db" >/dev/null
done

# migrate DB DIR: runs the server's migrate command with DIR as its db/ folder.
migrate() {
    VENDIMO_DB_URL=$(url_of "$1") VENDIMO_DB_DIR=$2 "$server_bin" migrate
}
schema_of() {
    # Comments and the random key of pg_dump's \restrict guard differ between any two dumps.
    "$PG_BIN/pg_dump" --schema-only --no-owner -d "$(url_of "$1")" | grep -v -e '^--' -e '^\\restrict' -e '^\\unrestrict'
}

# The released files are what existing databases already hold; applied files never change.
released=$work/released
mkdir -p "$released/platform" "$released/migrations"
while IFS= read -r file; do
    [ -n "$file" ] && cp "$db_root/$file" "$released/$file"
done <"$db_root/tests/released_migrations.txt"

migrate migrations_fresh "$db_root" >/dev/null
migrate migrations_upgraded "$released" >/dev/null
migrate migrations_upgraded "$db_root" >/dev/null
if ! diff -u <(schema_of migrations_fresh) <(schema_of migrations_upgraded) >"$work/schema.diff"; then
    echo "not ok: an upgraded database differs from a fresh one:"
    head -n 60 "$work/schema.diff"
    exit 1
fi
echo "ok: an upgraded database has the schema of a fresh one"

# A late file that sorts before everything applied.
planted=$work/planted
mkdir -p "$planted"
cp -r "$db_root/platform" "$db_root/migrations" "$planted/"
echo "create table public.planted_too_early (id int);" >"$planted/migrations/0000_planted.sql"
before=$("$PG_BIN/psql" -X -qAt -d "$(url_of migrations_upgraded)" -c "select count(*) from vendimo_migrations.applied")
if output=$(migrate migrations_upgraded "$planted" 2>&1); then
    echo "not ok: a file sorting before the applied ones was applied:"
    echo "$output"
    exit 1
fi
if [ "$(echo "$output" | wc -l)" -ne 1 ] || ! grep -q "0000_planted.sql sorts before" <<<"$output"; then
    echo "not ok: the refusal is not one line naming the file: $output"
    exit 1
fi
after=$("$PG_BIN/psql" -X -qAt -d "$(url_of migrations_upgraded)" -c "select count(*) from vendimo_migrations.applied")
exists=$("$PG_BIN/psql" -X -qAt -d "$(url_of migrations_upgraded)" -c "select to_regclass('public.planted_too_early') is not null")
if [ "$before" != "$after" ] || [ "$exists" != f ]; then
    echo "not ok: the refused run applied something"
    exit 1
fi
echo "ok: a new file sorting before the applied ones is refused with one line, nothing applied"
