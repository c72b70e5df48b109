#!/bin/sh
# run-checks.sh: the suite and the fuzz targets' replay and minute side by side, as `make test` runs them.
# Usage: run-checks.sh <fuzz build> <fuzz seconds> <fuzz jobs> <suite command>...
#
# The suite spends about a third of its time waiting on Wine, its X display
# and its peers, with the cores idle; the fuzzers, at the lowest priority, take
# that time instead of a step of their own. They yield to the suite whenever it
# wants a core, and their time limit is wall time: they end on time, with fewer
# runs on a busy machine. Their lines come after the suite's, and the checks
# pass when both passed.
set -u
[ $# -ge 4 ] || { sed -n '3p' "$0" >&2; exit 2; }
fuzz_build=$1
fuzz_seconds=$2
fuzz_jobs=$3
shift 3

log="$fuzz_build/fuzz-test.log"
# A session of their own, so that an interrupted run stops every fuzzer with
# it rather than leaving them to run out their time. Where the kernel groups
# each session's processes for the scheduler (autogroup), a new session would
# have an equal share with the suite's whatever its processes' priority: the
# group is given the lowest priority as well.
setsid sh -c 'echo 19 >/proc/self/autogroup 2>/dev/null; exec nice -n 19 "$0" "$@"' \
    "$(dirname "$0")/run-fuzz.sh" "$fuzz_build" total "$fuzz_seconds" "$fuzz_jobs" >"$log" 2>&1 </dev/null &
fuzz=$!
trap 'kill -TERM -- -$fuzz 2>/dev/null; exit 130' INT
trap 'kill -TERM -- -$fuzz 2>/dev/null; exit 143' TERM

"$@"
suite=$?

wait $fuzz
fuzzed=$?
cat "$log"
[ "$fuzzed" -eq 0 ] || echo "run-checks.sh: the fuzz replay failed (above; logs in $fuzz_build/logs)" >&2
[ "$suite" -eq 0 ] && [ "$fuzzed" -eq 0 ]
