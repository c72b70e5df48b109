#!/bin/sh
# make-art.sh: rebuilds the download windows' art table (src/Game/Download/DnArt.cpp) with DnArtGen under Wine.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
cmake --build "$build" -j2 --target DnArtGen
"$here/scripts/wine-run.sh" "$build/DnArtGen.exe" "Z:$here/src/Game/Download/DnArt.cpp"
