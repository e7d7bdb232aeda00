#!/usr/bin/env bash
# Fails when a file under src/ or app/ includes a header of a layer it may not use. The
# layers and what each uses directly are those of cmake/layers.cmake, which the build links
# by; a layer may use its own folder, those it names and what they use in turn. Headers are
# named "folder/file.h", so the folder tells the layer. Tests and benchmarks may use every
# layer and are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A direct
while read -r name deps; do
  direct[$name]=$deps
done < <(sed -n 's/^[[:space:]]*qel_layer(\([^)]*\)).*/\1/p' cmake/layers.cmake)

allowed() {  # the folders that the files of layer $1 may include
  [[ -v direct[$1] ]] || return 1
  local -A seen=()
  local todo=("$1")
  while ((${#todo[@]})); do
    local layer=${todo[-1]}
    unset 'todo[-1]'
    [[ -v seen[$layer] ]] && continue
    seen[$layer]=1
    for dep in ${direct[$layer]}; do todo+=("$dep"); done
  done
  echo "${!seen[@]}"
}

bad=0
while IFS= read -r file; do
  case "$file" in
    app/*) layer=app ;;
    src/*) layer=${file#src/}; layer=${layer%%/*} ;;
  esac
  if ! ok=$(allowed "$layer"); then
    echo "$file: folder '$layer' has no place in the layers (add it to cmake/layers.cmake)"
    bad=1
    continue
  fi
  # Quoted includes of the form "folder/file.h"; system headers are not ours.
  while IFS=: read -r line target; do
    used=${target%%/*}
    if [[ "$target" != */* ]]; then  # would hide its layer
      echo "$file:$line: includes \"$target\": name it as \"folder/file.h\""
      bad=1
      continue
    fi
    if [[ " $ok " != *" $used "* ]]; then
      echo "$file:$line: includes \"$target\": $layer may not use $used"
      bad=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/' || true)
done < <(git ls-files --cached --others --exclude-standard 'src/*.cpp' 'src/*.h' 'app/*.cpp' 'app/*.h')
exit $bad
