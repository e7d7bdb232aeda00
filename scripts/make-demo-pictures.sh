#!/usr/bin/env bash
# Builds the picture generator and redraws the demo project's pictures.
#   scripts/make-demo-pictures.sh [project folder]   (default: examples/demo-project)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
project=${1:-$here/../examples/demo-project}
tool=$(mktemp -d)/make-demo-pictures
trap 'rm -rf "$(dirname "$tool")"' EXIT
g++ -std=c++20 -O1 -fPIC -Wall -Wextra -o "$tool" "$here/make-demo-pictures.cpp" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tool" "$project"
