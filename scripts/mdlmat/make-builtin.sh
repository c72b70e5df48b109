#!/bin/sh
# make-builtin.sh: rebuilds the model runtime's built-in material table (src/Engine/Model/ModelMtlBuiltin.cpp) with ModelMtlGen under Wine.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
cmake --build "$build" -j2 --target ModelMtlGen
"$here/scripts/wine-run.sh" "$build/ModelMtlGen.exe" "Z:$here/src/Engine/Model/ModelMtlBuiltin.cpp"
