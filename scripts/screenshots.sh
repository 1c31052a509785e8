#!/usr/bin/env bash
# Takes the window's screenshots in docs/ again, from the window of the build
# BUILD (default: build) under Xvfb. Run it when the window changes, look at
# the pictures, and commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
if ! command -v xvfb-run >/dev/null || ! command -v xauth >/dev/null; then
  echo "scripts/screenshots.sh needs Xvfb: apt-get install xvfb xauth" >&2
  exit 2
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "scripts/screenshots.sh: $build is no build folder; configure one first:" \
       "cmake -S . -B $build" >&2
  exit 2
fi
cmake --build "$build" -j2 --target take-screenshots >/dev/null
# The window's language and font, whatever the caller's are.
LANG=C.UTF-8 QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x900x24" "$build/take-screenshots" docs
echo "Taken again: docs/window-*.png; look at them before committing." >&2
