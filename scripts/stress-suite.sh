#!/bin/sh
# stress-suite.sh: runs the whole suite again and again with the machine's other cores kept busy,
# so that a test that only fails under load fails here rather than once in CI.
#
#   scripts/stress-suite.sh [-n RUNS] [-b BUSY] [-c CPUS] [-B BUSY_CPUS] [-j JOBS] [-o FOLDER] [BUILD]
#
#   -n RUNS       runs of the suite (default 5)
#   -b BUSY       busy loops kept running beside the suite (default: cores - 1)
#   -c CPUS       pin the suite to these cores with taskset, e.g. 0,1 to play a 2-core CI machine
#   -B BUSY_CPUS  pin the busy loops to these cores (default: the suite's cores when -c is given,
#                 so the two share them as on a loaded small machine; else unpinned)
#   -j JOBS       tests run at once (default: the suite's cores)
#   -o FOLDER     where each run's output is kept (default BUILD/stress/<date-time>)
#
# The build is brought up to date first (as make test does). Each run's whole ctest output goes to
# FOLDER/run-<i>/ctest.log, the names of its failed tests to FOLDER/run-<i>/failed, and the output
# of each failed test to FOLDER/run-<i>/<test>.log; a summary line per run
# goes to FOLDER/summary. The exit code is 0 when every run passed. The busy loops are started and
# stopped by their process ids, also on Ctrl-C.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
scripts="$here/scripts"

runs=5
busy=""
cpus=""
busy_cpus=""
jobs=""
out=""
while getopts n:b:c:B:j:o: opt; do
    case $opt in
    n) runs=$OPTARG ;;
    b) busy=$OPTARG ;;
    c) cpus=$OPTARG ;;
    B) busy_cpus=$OPTARG ;;
    j) jobs=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n '4,13p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
build=${1:-$here/build}

for n in "$runs" ${busy:+"$busy"} ${jobs:+"$jobs"}; do
    case $n in
    ''|*[!0-9]*) echo "stress-suite.sh: '$n' is not a count" >&2; exit 2 ;;
    esac
done

cores=$(nproc)
if [ -n "$cpus" ]; then
    command -v taskset >/dev/null 2>&1 || { echo "stress-suite.sh: -c needs taskset (util-linux)" >&2; exit 2; }
    # The number of cores in the list, ranges included (0,1 or 0-3 or 0,2-3).
    suite_cores=$(echo "$cpus" | tr ',' '\n' | awk -F- 'NF == 2 { n += $2 - $1 + 1; next } NF == 1 { n++ } END { print n + 0 }')
    [ -n "$busy_cpus" ] || busy_cpus=$cpus
else
    suite_cores=$cores
fi
[ -n "$jobs" ] || jobs=$suite_cores
[ -n "$busy" ] || busy=$((cores > 1 ? cores - 1 : 1))

# The build first, as make test does: a run never measures a stale tree.
make -C "$here" --no-print-directory build BUILD="$build"
build=$(cd "$build" && pwd)

[ -n "$out" ] || out="$build/stress/$(date -u +%Y%m%d-%H%M%S)"
mkdir -p "$out"
out=$(cd "$out" && pwd)

busy_pids=""
stop_busy() {
    for pid in $busy_pids; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $busy_pids; do
        wait "$pid" 2>/dev/null || true
    done
    busy_pids=""
}
trap 'stop_busy' EXIT
trap 'stop_busy; exit 130' INT
trap 'stop_busy; exit 143' TERM

i=0
while [ $i -lt "$busy" ]; do
    if [ -n "$busy_cpus" ]; then
        taskset -c "$busy_cpus" sh -c 'while :; do :; done' &
    else
        sh -c 'while :; do :; done' &
    fi
    busy_pids="$busy_pids $!"
    i=$((i + 1))
done

pin=""
[ -z "$cpus" ] || pin="taskset -c $cpus"

{
    echo "stress-suite: $runs runs, $jobs tests at once, $busy busy loops${busy_cpus:+ on cores $busy_cpus}${cpus:+, suite on cores $cpus}"
    echo "build $build, $(date -u '+%Y-%m-%d %H:%M:%S') UTC"
} | tee "$out/summary"

failed_runs=0
run=1
while [ $run -le "$runs" ]; do
    dir="$out/run-$run"
    mkdir -p "$dir"
    start=$(date +%s)
    status=0
    # shellcheck disable=SC2086
    $pin "$scripts/with-wine.sh" "$build" \
        ctest --test-dir "$build" --output-on-failure -j "$jobs" \
        >"$dir/ctest.log" 2>&1 || status=$?
    seconds=$(( $(date +%s) - start ))

    # CTest names the failed tests in its summary: "  <n> - <name> (<reason>)".
    sed -n '/tests failed out of/,$p' "$dir/ctest.log" |
        sed -n 's/^[[:space:]]*[0-9][0-9]* - \([^ ]*\) .*/\1/p' >"$dir/failed"
    total=$(sed -n 's/.*tests passed, [0-9]* tests failed out of \([0-9]*\).*/\1/p' "$dir/ctest.log" | tail -n1)
    [ -n "$total" ] || total=$(grep -c 'Test *#[0-9]*:' "$dir/ctest.log" || true)
    nfailed=$(wc -l <"$dir/failed" | tr -d ' ')

    # Each failed test's output, cut out of the run's log: CTest prints it
    # after the test's result line, up to the next start or result line.
    while read -r name; do
        awk -v name="$name" '
            /^[0-9]+\/[0-9]+ Test +#[0-9]+: / { keep = ($4 == name) }
            /^ +Start +[0-9]+: / { keep = 0 }
            /tests passed, [0-9]+ tests failed out of/ { keep = 0 }
            keep' "$dir/ctest.log" >"$dir/$name.log" || true
    done <"$dir/failed"

    if [ "$status" -eq 0 ] && [ "$nfailed" -eq 0 ]; then
        line="run $run: passed, $total tests, ${seconds} s"
    else
        failed_runs=$((failed_runs + 1))
        if [ "$nfailed" -eq 0 ]; then
            line="run $run: FAILED (ctest exit $status, see $dir/ctest.log), ${seconds} s"
        else
            line="run $run: FAILED $nfailed of $total: $(tr '\n' ' ' <"$dir/failed")(${seconds} s)"
        fi
    fi
    echo "$line" | tee -a "$out/summary"
    run=$((run + 1))
done

echo "stress-suite: $failed_runs of $runs runs failed; output in $out" | tee -a "$out/summary"
[ "$failed_runs" -eq 0 ]
