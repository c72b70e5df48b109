#!/bin/sh
# run-benchmarks.sh: runs every benchmark program of the build under Wine.
set -eu
build=$1
status=0
for exe in "$build"/bench/*.exe; do
    [ -f "$exe" ] || continue
    echo "== $(basename "$exe" .exe)"
    "$(dirname "$0")/wine-run.sh" "$exe" || status=1
done
exit $status
