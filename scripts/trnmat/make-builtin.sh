#!/bin/sh
# make-builtin.sh: rebuilds the terrain's built-in material data and programs (src/Engine/Map/Terrain/TrnMatBuiltin.cpp) with TrnMatGen under Wine.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
cmake --build "$build" -j2 --target TrnMatGen
"$here/scripts/wine-run.sh" "$build/TrnMatGen.exe" "Z:$here/src/Engine/Map/Terrain/TrnMatBuiltin.cpp"
