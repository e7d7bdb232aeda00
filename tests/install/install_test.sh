#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds a project of its own against the
# installed package, runs it on a copy of the installed demo project, runs the installed
# qel-panel headless on another copy, and checks the installed demo with it.
# usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
demo=$work/prefix/share/qel-mainpicture/demo-project
for f in bin/qel-panel bin/qel-chart-view lib/cmake/QelMainPicture/QelMainPictureConfig.cmake \
         include/qel/runtime/panel_runtime.h share/man/man1/qel-panel.1 \
         lib/systemd/system/qel-panel@.service; do
  [ -e "$work/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ -f "$demo/Runtime.ini" ] || { echo "no demo project installed"; exit 1; }

cmake -S "$source/tests/install/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/consumer" -j 4 >/dev/null
cp -r "$demo" "$work/run1"
out=$("$work/consumer/consumer" "$work/run1")
echo "$out"
grep -q '^picture MainPictureEffi$' <<<"$out" || { echo "the consumer did not show the efficiency picture"; exit 1; }
grep -q '^errors 0$' <<<"$out" || { echo "the consumer's picture reported errors"; exit 1; }

cp -r "$demo" "$work/run2"
"$work/prefix/bin/qel-panel" --version
QT_QPA_PLATFORM=offscreen "$work/prefix/bin/qel-panel" --project "$work/run2" --headless --simulate \
  --sim-start "2024-06-14 09:30:00" --dump "$work/dump.json" >/dev/null
grep -q '"MainPicture/' "$work/dump.json" || { echo "the installed panel wrote no controls"; exit 1; }
# Without --project the installed panel takes the installed demo and plays its machine.
"$work/prefix/bin/qel-panel" --check --format json >"$work/check.json" ||
  { cat "$work/check.json"; echo "the installed demo does not check clean"; exit 1; }
grep -q '^{"findings": \[\]}$' "$work/check.json" || { cat "$work/check.json"; echo "the check said something"; exit 1; }
echo "installed, run and checked"
