#!/bin/sh
# make-data.sh: rewrites make run's composite data file (scripts/compdata/composite-data.bin) with CompositeDataGen under Wine.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
cmake --build "$build" -j2 --target CompositeDataGen
"$here/scripts/wine-run.sh" "$build/CompositeDataGen.exe" "Z:$here/scripts/compdata"
