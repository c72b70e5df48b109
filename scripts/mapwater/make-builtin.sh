#!/bin/sh
# make-builtin.sh: rebuilds the water's program and material table (src/Engine/Map/MapWaterBuiltin.cpp) with MapWaterGen under Wine.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
cmake --build "$build" -j2 --target MapWaterGen
"$here/scripts/wine-run.sh" "$build/MapWaterGen.exe" "Z:$here/src/Engine/Map/MapWaterBuiltin.cpp"
