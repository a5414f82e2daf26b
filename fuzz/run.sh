#!/usr/bin/env bash
# Runs the fuzz targets: each for SECONDS (default 300), all of them or the ones named.
#
#   fuzz/run.sh [--build-dir DIR] [--work-dir WORK] [--fresh] [--seed N] [SECONDS] [TARGET...]
#
# A target works on its corpus in WORK/corpus/<target>: a copy of the seeds in fuzz/corpus/<target>
# that keeps what the fuzzer finds from one run to the next (--fresh starts again from the seeds).
# An input that crashes is written to WORK/crashes/<target>/ and the run fails. DIR (where the
# targets are; without --build-dir the main build's build/fuzz, built first) is also the default
# WORK. --seed fixes libFuzzer's random seed: the test command's short runs then try the same
# inputs in the same order every time, differing only in how far they get.
# VENDIMO_FUZZ_STRICT=1 also stops on an exception the server would answer with 500.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
all_targets=(query_string json_body multipart jwt api_request)

dir=""
work=""
fresh=0
seed=""
seconds=300
while [ $# -gt 0 ]; do
    case "$1" in
    --build-dir) dir=$2; shift 2 ;;
    --work-dir) work=$2; shift 2 ;;
    --fresh) fresh=1; shift ;;
    --seed) seed=$2; shift 2 ;;
    -h | --help) sed -n '2,13s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) break ;;
    esac
done
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

if [ -z "$dir" ]; then
    dir="$root/build/fuzz"
    [ -f "$root/build/CMakeCache.txt" ] || cmake -S "$root" -B "$root/build" -G Ninja -DVENDIMO_BUILD_TESTS=ON >/dev/null
    cmake --build "$root/build" --target vendimo_fuzz
fi
[ -n "$work" ] || work=$dir

status=0
for target in "${targets[@]}"; do
    binary="$dir/fuzz_$target"
    seeds="$root/fuzz/corpus/$target"
    [ -x "$binary" ] || { echo "no fuzz target $binary" >&2; exit 2; }
    corpus="$work/corpus/$target"
    crashes="$work/crashes/$target"
    [ "$fresh" -eq 1 ] && rm -rf "$corpus"
    mkdir -p "$corpus" "$crashes"
    cp -n "$seeds"/* "$corpus"/
    options=(-max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 -print_final_stats=1
             -artifact_prefix="$crashes/")
    [ -f "$root/fuzz/dict/$target.dict" ] && options+=(-dict="$root/fuzz/dict/$target.dict")
    [ -n "$seed" ] && options+=(-seed="$seed")
    echo "== $target: ${seconds}s on $corpus"
    log="$work/$target.log"
    if "$binary" "${options[@]}" "$corpus" 2>&1 | tee "$log" >&2; then
        continue
    fi
    echo "== $target found a crash; reproduce with: $binary $crashes/<file>" >&2
    status=1
done
exit $status
