#!/bin/sh
# make-demo.sh: rewrites make run's demo map and its prop models (scripts/mapdemo/demo-*.bin) with MapDemoGen under Wine.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
cmake --build "$build" -j2 --target MapDemoGen
"$here/scripts/wine-run.sh" "$build/MapDemoGen.exe" "Z:$here/scripts/mapdemo"
