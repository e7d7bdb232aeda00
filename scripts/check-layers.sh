#!/usr/bin/env bash
# Fails when a file under src/ or app/ includes a header of a layer it may not use.
# Layers, each using only those before it:
#   base <- panel <- shared <- pictures <- runtime <- qt <- webview <- app
# (webview: the chart view program's web engine views, which the panel's process never links)
# The pictures are host, shiftdata, standard, efficiency, window and chart. Among
# them only these uses are allowed (shiftdata is the common base of both pictures):
#   host       -> shiftdata standard efficiency   (it hosts the two pictures)
#   standard   -> shiftdata
#   efficiency -> shiftdata window chart          (it holds the window parts and the chart)
#   window     -> chart                           (a window part may show the chart)
# Headers are named "folder/file.h", so the folder tells the layer. Tests and benchmarks
# may use every layer and are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

below_pictures="base panel shared"
allowed() {  # the folders that the files of folder $1 may include
  case "$1" in
    base) echo "base" ;;
    panel) echo "base panel" ;;
    shared) echo "base panel shared" ;;
    shiftdata) echo "$below_pictures shiftdata" ;;
    host) echo "$below_pictures host shiftdata standard efficiency" ;;
    standard) echo "$below_pictures standard shiftdata" ;;
    efficiency) echo "$below_pictures efficiency shiftdata window chart" ;;
    window) echo "$below_pictures window chart" ;;
    chart) echo "$below_pictures chart" ;;
    runtime) echo "$below_pictures host shiftdata standard efficiency window chart runtime" ;;
    qt) echo "$below_pictures host shiftdata standard efficiency window chart runtime qt" ;;
    webview) echo "$below_pictures host shiftdata standard efficiency window chart runtime qt webview" ;;
    app) echo "$below_pictures host shiftdata standard efficiency window chart runtime qt webview" ;;
    *) return 1 ;;
  esac
}

bad=0
while IFS= read -r file; do
  case "$file" in
    app/*) layer=app ;;
    src/*) layer=${file#src/}; layer=${layer%%/*} ;;
  esac
  if ! ok=$(allowed "$layer"); then
    echo "$file: folder '$layer' has no place in the layers (add it to scripts/check-layers.sh)"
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
