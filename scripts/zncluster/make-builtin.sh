#!/bin/sh
# make-builtin.sh: rebuilds the groundcover clusters' program and material table (src/Engine/Map/Zones/ZnClusterBuiltin.cpp) with ZnClusterGen under Wine.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
cmake --build "$build" -j2 --target ZnClusterGen
"$here/scripts/wine-run.sh" "$build/ZnClusterGen.exe" "Z:$here/src/Engine/Map/Zones/ZnClusterBuiltin.cpp"
