#!/bin/sh
# run-fuzz.sh: replays each fuzz target's checked-in corpus, then fuzzes it for a while.
# Usage: run-fuzz.sh <fuzz build> each <seconds> [jobs]    every target fuzzes that long
#        run-fuzz.sh <fuzz build> total <seconds> [jobs]   that much wall time is shared out over the targets
# Up to <jobs> targets (default 1) run at once, one core each: the next target
# starts as soon as one ends, none waits for the slowest of a round.
# libFuzzer's time limit counts from the start of the process, seeds included,
# and it stops at the first whole second past the limit: -max_total_time=1
# runs for two seconds, so in total mode a share of N seconds is a limit of N - 1.
# The target list is the one the fuzz CMake project wrote, so a new target needs no edit here.
set -eu
build=$1
mode=$2
root=$(cd "$(dirname "$0")/.." && pwd)

# Runs one target with libFuzzer's -max_total_time=<seconds>; its report line
# goes to logs/<target>.result, its status to logs/<target>.status. Targets
# running side by side print nothing themselves: the lines are printed once
# all have ended, in the list's order, so that none is missing or interleaved.
fuzz_one () {
    t=$1
    each=$2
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
    # One run replays the seeds (libFuzzer runs them all before it fuzzes, and
    # a seed that fails ends the run there) and then fuzzes; it must end by
    # itself, at its time limit, for LeakSanitizer's check at exit to run.
    if "$build/$t" -max_total_time="$each" -print_final_stats=1 \
            -artifact_prefix="$build/crashes/$t-" "$build/corpus/$t" "$seeds" >"$log" 2>&1; then
        echo "$line ok: $(grep -o 'cov: [0-9]*' "$log" | tail -1), $(grep -o 'exec/s: [0-9]*' "$log" | tail -1)" >"$result"
        echo 0 >"$build/logs/$t.status"
    else
        echo "$line FAILED (log: $log)" >"$result"
        echo 1 >"$build/logs/$t.status"
    fi
}

if [ "$mode" = one ]; then
    fuzz_one "$3" "$4"
    exit 0
fi

seconds=$3
jobs=${4:-1}
targets=$(cat "$build/fuzz-targets")
count=$(echo $targets | wc -w)
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le "$count" ] || jobs=$count
case $mode in
    each)  each=$seconds ;;
    # <jobs> cores for <seconds>: each target has an equal share of that.
    total) each=$((seconds * jobs / count - 1)) ;;
    *)     echo "run-fuzz.sh: mode is each or total" >&2; exit 2 ;;
esac
# Below a second libFuzzer would take 0 as "no limit": the least share is two seconds.
[ "$each" -ge 1 ] || each=1
mkdir -p "$build/crashes" "$build/logs"
# A target that leaves no status behind (its run was killed) has failed.
for t in $targets; do
    rm -f "$build/logs/$t.status" "$build/logs/$t.result"
done

# Each target is its own run of this script, in mode one.
printf '%s\n' $targets | xargs -P "$jobs" -I '{}' /bin/sh "$0" "$build" one '{}' "$each"

# Every target's line; a failed target shows its log's end.
status=0
for t in $targets; do
    if [ -f "$build/logs/$t.result" ]; then
        cat "$build/logs/$t.result"
    else
        echo "fuzz: $t left no result"
    fi
    if [ "$(cat "$build/logs/$t.status" 2>/dev/null)" != 0 ]; then
        status=1
        [ -f "$build/logs/$t.log" ] && tail -n 40 "$build/logs/$t.log" >&2
    fi
done
exit $status
