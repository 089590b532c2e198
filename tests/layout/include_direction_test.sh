#!/usr/bin/env bash
# Includes run one way: Platform <- Engine <- Network <- Game <- FrontEnd <- App.
# A file may include its own layer and the layers below it, never one above.
set -euo pipefail
src="$1"
layers=(Platform Engine Network Game FrontEnd App)
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  above=("${layers[@]:i+1}")
  ((${#above[@]})) || continue
  pattern="#include \"($(IFS='|'; echo "${above[*]}"))/"
  if found=$(grep -rnE "$pattern" "$src/${layers[i]}" --include='*.h' --include='*.cpp'); then
    echo "${layers[i]} includes a layer above it:"
    echo "$found"
    status=1
  fi
done
exit $status
