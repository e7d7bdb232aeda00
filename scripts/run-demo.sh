#!/usr/bin/env bash
# Starts the panel on a copy of the demo project with its simulator, so the sheets,
# presets and trace it writes land under the build folder, never in the sources.
# The copy is made afresh when the source demo changed. Without a display it renders
# the demo headless after its first data and prints the picture's path.
set -euo pipefail
build=${1:-build}
source_demo=${2:-examples/demo-project}
panel="$build/bin/qel-panel"
if [ ! -x "$panel" ]; then
  echo "qel-panel is not built yet ($panel missing)." >&2
  exit 1
fi
project="$build/demo-project"
stamp="$build/demo-project.source"
# The source demo's contents, names and bytes, as one fingerprint.
fingerprint=$(cd "$source_demo" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum)
if [ ! -d "$project" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$fingerprint" ]; then
  rm -rf "$project"
  cp -R "$source_demo" "$project"
  printf '%s\n' "$fingerprint" > "$stamp"
  echo "Running on a fresh copy of the demo: $project"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$panel" --project "$project" --simulate "${@:3}"
fi
echo "No display found: rendering the demo headless."
# Qt wants a private runtime folder; without a session there is none.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
out="$build/qel-panel-demo.png"
QT_QPA_PLATFORM=offscreen "$panel" --project "$project" --headless --simulate --snapshot "$out"
echo "$out"
