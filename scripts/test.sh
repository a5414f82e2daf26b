#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (server, database, client, conformance).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/install-deps.sh"
# Node packages the tests pin with a lockfile (the JavaScript client, the colour generator).
while IFS= read -r lock; do
    dir=$(dirname "$lock")
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
done < <(find "$root" -name package-lock.json -not -path '*/node_modules/*' -not -path "$root/build/*")

"$root/scripts/build.sh" -DVENDIMO_BUILD_TESTS=ON
cd "$root/build"
ctest --no-tests=error --output-on-failure -j"$(nproc)"
