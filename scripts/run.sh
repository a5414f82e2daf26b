#!/usr/bin/env bash
# Installs what is missing, builds, starts the local backend and opens the desktop program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target vendimo-server
stack=$("$root/scripts/local-stack.sh" start)
printf '%s\n' "$stack"

# The program takes the backend's address and publishable key, as the stack reports them, at
# build time.
url=$(sed -n 's/^Backend: *//p' <<<"$stack")
key=$(sed -n 's/^Publishable key: *//p' <<<"$stack")
cmake -S "$root" -B "$root/build" -G Ninja \
    -DVENDIMO_SUPABASE_URL="$url" -DVENDIMO_SUPABASE_ANON_KEY="$key" >/dev/null
# Only the program: the tests are built by the test command.
cmake --build "$root/build" -j"$(nproc)" --target vendimo

if [ -x "$root/build/client/vendimo" ]; then
    exec "$root/build/client/vendimo"
fi
