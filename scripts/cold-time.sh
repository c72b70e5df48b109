#!/bin/sh
# cold-time.sh: measures a cold `make test` as CI sees it on a 2-core machine and prints where the time goes.
#
#   scripts/cold-time.sh [-c CPUS] [-j JOBS] [-o FOLDER] [-x REGEX] [-k]
#
#   -c CPUS     cores the whole run is pinned to with taskset (default 0,1)
#   -j JOBS     JOBS given to make (default 2)
#   -o FOLDER   where the logs and the report go (default /tmp/cold-time-<date-time>)
#   -x REGEX    leave out the CTest entries matching REGEX (say so when quoting the figure)
#   -k          keep the clone and its build folders (removed by default)
#
# HEAD (committed work only) is cloned afresh into a temporary folder, the compiler cache is
# off (CCACHE_DISABLE=1), and the steps of `make test` run one after the other, each timed:
# layers, build, fuzz-build, checks (the suite with the fuzz replay beside it; install and
# configure are part of the first step that needs them). Each compile and link also records its elapsed and CPU seconds
# (a stand-in `ccache` on the PATH and CMake's linker launcher run them under /usr/bin/time),
# since on a shared machine the wall figures are noisy while CPU seconds change little with
# load. The report (FOLDER/report.txt, printed at the end) gives the total and its breakdown:
# product compiles by module, test programs, links, the fuzz build, and each CTest entry.
# scripts/cold-time-report.py prints the same report for any build folders.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)

cpus=0,1
jobs=2
out=""
keep=""
exclude=""
while getopts c:j:o:x:k opt; do
    case $opt in
    c) cpus=$OPTARG ;;
    j) jobs=$OPTARG ;;
    o) out=$OPTARG ;;
    x) exclude=$OPTARG ;;
    k) keep=1 ;;
    *) sed -n '4,10p' "$0" >&2; exit 2 ;;
    esac
done
case $jobs in ''|*[!0-9]*) echo "cold-time.sh: '$jobs' is not a count" >&2; exit 2 ;; esac
command -v taskset >/dev/null 2>&1 || { echo "cold-time.sh: needs taskset (util-linux)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "cold-time.sh: needs /usr/bin/time (Debian's time package)" >&2; exit 2; }

[ -n "$out" ] || out=/tmp/cold-time-$(date -u +%Y%m%d-%H%M%S)
mkdir -p "$out"
out=$(cd "$out" && pwd)

rev=$(git -C "$here" rev-parse HEAD)
top=$(mktemp -d "${TMPDIR:-/tmp}/vd-cold.XXXXXX")
cleanup() {
    if [ -z "$keep" ]; then
        # Wine may have left a file read-only.
        chmod -R u+w "$top" 2>/dev/null || true
        rm -rf "$top"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

src="$top/valdren"
git clone -q --no-checkout "$here" "$src"
git -C "$src" checkout -q --detach "$rev"

# The stand-in compiler cache: runs the compiler itself and notes its times. CMake finds it
# as `ccache`, so every compile that the build would hand the cache goes through it.
mkdir -p "$top/bin"
cpu_log="$out/steps.cpu"
: >"$cpu_log"
cat >"$top/bin/ccache" <<'EOF'
#!/bin/sh
o=""; prev=""
for a in "$@"; do
    [ "$prev" != "-o" ] || o=$a
    prev=$a
done
exec /usr/bin/time -a -o "$VD_COLD_CPU_LOG" -f "%e\t%U\t%S\t$PWD\t$o" "$@"
EOF
chmod +x "$top/bin/ccache"
launch="-DCMAKE_CXX_LINKER_LAUNCHER=$top/bin/ccache -DCMAKE_C_LINKER_LAUNCHER=$top/bin/ccache"

# A fresh machine runs Debian's python3 itself. A version manager's shims in
# front of it (pyenv's) are shell scripts that cost about 0.6 s of CPU at
# each start, and the suite starts python3 a hundred times and more: they are
# left out of the PATH, so that the figure is the one CI sees.
path=""
old_ifs=$IFS
IFS=:
for dir in $PATH; do
    case $dir in
    */shims) [ ! -d "${dir%/shims}/versions" ] || continue ;;
    esac
    path="${path:+$path:}$dir"
done
IFS=$old_ifs
export PATH="$top/bin:$path" VD_COLD_CPU_LOG="$cpu_log" CCACHE_DISABLE=1
unset CCACHE_BASEDIR PYENV_VERSION || true

{
    echo "cold-time: $rev ($(git -C "$here" log -1 --format=%s "$rev"))"
    echo "clone $src, cores $cpus, JOBS=$jobs, ccache off, $(date -u '+%Y-%m-%d %H:%M:%S') UTC"
    [ -z "$exclude" ] || echo "CTest entries left out: $exclude"
    echo "machine load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
} | tee "$out/steps"

status=0
for step in layers build fuzz-build checks; do
    start=$(date +%s.%N)
    # /usr/bin/time's user and system seconds cover every process the step waited for.
    if ! taskset -c "$cpus" /usr/bin/time -o "$out/$step.time" -f "%e %U %S" \
            make -C "$src" --no-print-directory "$step" JOBS="$jobs" CMAKE_ARGS="$launch" \
            TEST_ARGS="${exclude:+-E '$exclude'}" \
            >"$out/$step.log" 2>&1; then
        status=1
        echo "cold-time: step $step FAILED (log: $out/$step.log)" | tee -a "$out/steps"
    fi
    end=$(date +%s.%N)
    echo "$step $start $end $(tail -n1 "$out/$step.time")" >>"$out/steps"
    [ "$status" -eq 0 ] || break
done
echo "machine load at end: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$out/steps"

[ ! -f "$src/build/.ninja_log" ] || cp "$src/build/.ninja_log" "$out/build.ninja_log"
[ ! -f "$src/build-fuzz/.ninja_log" ] || cp "$src/build-fuzz/.ninja_log" "$out/fuzz.ninja_log"
# Every entry's own output, for an entry that took far longer than it should.
[ ! -f "$src/build/Testing/Temporary/LastTest.log" ] || cp "$src/build/Testing/Temporary/LastTest.log" "$out/suite-output.log"
python3 "$here/scripts/cold-time-report.py" --steps "$out/steps" --cpu "$cpu_log" \
    --suite-log "$out/checks.log" \
    "$out/build.ninja_log" "$out/fuzz.ninja_log" | tee "$out/report.txt"
echo "cold-time: logs and report in $out${keep:+; clone kept in $src}"
exit $status
