#!/bin/sh
# make-builtin.sh: rebuilds the sky's program and material table (src/Engine/Map/Environment/EnvSkyBuiltin.cpp) with EnvSkyGen under Wine.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
cmake --build "$build" -j2 --target EnvSkyGen
"$here/scripts/wine-run.sh" "$build/EnvSkyGen.exe" "Z:$here/src/Engine/Map/Environment/EnvSkyBuiltin.cpp"
