#!/usr/bin/env bash
# Starts the panel on the demo project with its simulator. Without a display
# it renders the demo headless after its first data and prints the picture's path.
set -euo pipefail
build=${1:-build}
project=${2:-examples/demo-project}
panel="$build/bin/qel-panel"
if [ ! -x "$panel" ]; then
  echo "qel-panel is not built yet ($panel missing)." >&2
  exit 1
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$panel" --project "$project" --simulate
fi
echo "No display found: rendering the demo headless."
# Qt wants a private runtime folder; without a session there is none.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
out="$build/qel-panel-demo.png"
QT_QPA_PLATFORM=offscreen "$panel" --project "$project" --headless --simulate --snapshot "$out"
echo "$out"
