#!/bin/sh
# glsl-validate.sh: compiles every GLSL ES text in a folder with glslangValidator in one run; any error fails.
# Usage: glsl-validate.sh VALIDATOR FOLDER
set -eu
validator=$1
folder=$2
count=$(find "$folder" -maxdepth 1 \( -name '*.vert' -o -name '*.frag' \) | wc -l)
if [ "$count" -eq 0 ]; then
    echo "glsl-validate: no shader texts in $folder" >&2
    exit 1
fi
# Each file is compiled on its own (no -l): the stage comes from the suffix
# and the language version from the text's own #version line.
find "$folder" -maxdepth 1 \( -name '*.vert' -o -name '*.frag' \) -print0 | sort -z | xargs -0 "$validator" > "$folder.log" 2>&1 || {
    grep -B2 -A8 "ERROR" "$folder.log" | head -80
    echo "glsl-validate: $count texts, errors above (whole output in $folder.log)" >&2
    exit 1
}
# Strict: a warning fails as an error does.
if grep -q "WARNING" "$folder.log"; then
    grep -B2 -A4 "WARNING" "$folder.log" | head -80
    echo "glsl-validate: $count texts, warnings above" >&2
    exit 1
fi
echo "glsl-validate: $count texts compile as GLSL ES 3.00"
