#!/bin/sh
# run-fuzz.sh: replays each fuzz target's checked-in corpus, then fuzzes it for a while.
# Usage: run-fuzz.sh <fuzz build> each <seconds>    every target fuzzes that long
#        run-fuzz.sh <fuzz build> total <seconds>   the seconds are shared out over the targets
# The target list is the one the fuzz CMake project wrote, so a new target needs no edit here.
set -eu
build=$1
mode=$2
seconds=$3
root=$(cd "$(dirname "$0")/.." && pwd)
targets=$(cat "$build/fuzz-targets")
count=$(echo $targets | wc -w)
case $mode in
    each)  each=$seconds ;;
    total) each=$((seconds / count)) ;;
    *)     echo "run-fuzz.sh: mode is each or total" >&2; exit 2 ;;
esac
# Below a second libFuzzer would take 0 as "no limit".
[ "$each" -ge 1 ] || each=1
mkdir -p "$build/crashes" "$build/logs"
status=0
for t in $targets; do
    seeds=$root/tests/fuzz/corpus/$t
    if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then
        echo "fuzz: $t has no seeds in tests/fuzz/corpus/$t" >&2
        status=1
        continue
    fi
    # New inputs the fuzzer keeps go to the build folder, never to the checked-in corpus.
    mkdir -p "$build/corpus/$t"
    log=$build/logs/$t.log
    printf 'fuzz: %-16s replay %3d seeds, fuzz %d s ... ' "$t" "$(ls -A "$seeds" | wc -l)" "$each"
    if "$build/$t" -runs=0 -artifact_prefix="$build/crashes/$t-" "$seeds" >"$log" 2>&1 &&
       "$build/$t" -max_total_time="$each" -print_final_stats=1 \
            -artifact_prefix="$build/crashes/$t-" "$build/corpus/$t" "$seeds" >>"$log" 2>&1; then
        echo "ok: $(grep -o 'cov: [0-9]*' "$log" | tail -1), $(grep -o 'exec/s: [0-9]*' "$log" | tail -1)"
    else
        echo "FAILED (log: $log)"
        tail -n 40 "$log" >&2
        status=1
    fi
done
exit $status
