#!/bin/sh
# run-fuzz.sh: replays each fuzz target's checked-in corpus, then fuzzes it for a while.
# Usage: run-fuzz.sh <fuzz build> each <seconds> [jobs]    every target fuzzes that long
#        run-fuzz.sh <fuzz build> total <seconds> [jobs]   that much wall time is shared out over the targets
# Up to <jobs> targets (default 1) run at once, one core each.
# The target list is the one the fuzz CMake project wrote, so a new target needs no edit here.
set -eu
build=$1
mode=$2
seconds=$3
jobs=${4:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
targets=$(cat "$build/fuzz-targets")
count=$(echo $targets | wc -w)
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le "$count" ] || jobs=$count
case $mode in
    each)  each=$seconds ;;
    # The targets run in rounds of <jobs>: that many rounds share the wall time.
    total) each=$((seconds / ((count + jobs - 1) / jobs))) ;;
    *)     echo "run-fuzz.sh: mode is each or total" >&2; exit 2 ;;
esac
# Below a second libFuzzer would take 0 as "no limit".
[ "$each" -ge 1 ] || each=1
mkdir -p "$build/crashes" "$build/logs"

# Runs one target; its report line goes to logs/<target>.result, its status
# to logs/<target>.status.
fuzz_one () {
    t=$1
    seeds=$root/tests/fuzz/corpus/$t
    log=$build/logs/$t.log
    result=$build/logs/$t.result
    if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then
        echo "fuzz: $t has no seeds in tests/fuzz/corpus/$t" >"$result"
        echo 1 >"$build/logs/$t.status"
        return
    fi
    # New inputs the fuzzer keeps go to the build folder, never to the checked-in corpus.
    mkdir -p "$build/corpus/$t"
    line=$(printf 'fuzz: %-16s replay %3d seeds, fuzz %d s ...' "$t" "$(ls -A "$seeds" | wc -l)" "$each")
    if "$build/$t" -runs=0 -artifact_prefix="$build/crashes/$t-" "$seeds" >"$log" 2>&1 &&
       "$build/$t" -max_total_time="$each" -print_final_stats=1 \
            -artifact_prefix="$build/crashes/$t-" "$build/corpus/$t" "$seeds" >>"$log" 2>&1; then
        echo "$line ok: $(grep -o 'cov: [0-9]*' "$log" | tail -1), $(grep -o 'exec/s: [0-9]*' "$log" | tail -1)" >"$result"
        echo 0 >"$build/logs/$t.status"
    else
        echo "$line FAILED (log: $log)" >"$result"
        echo 1 >"$build/logs/$t.status"
    fi
}

# Prints what a round of targets reported; a failed one shows its log's end.
report () {
    for t in "$@"; do
        cat "$build/logs/$t.result"
        if [ "$(cat "$build/logs/$t.status")" != 0 ]; then
            status=1
            [ -f "$build/logs/$t.log" ] && tail -n 40 "$build/logs/$t.log" >&2
        fi
    done
}

status=0
round=
running=0
for t in $targets; do
    fuzz_one "$t" &
    round="$round $t"
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        report $round
        round=
        running=0
    fi
done
wait
[ -z "$round" ] || report $round
exit $status
