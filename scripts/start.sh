#!/usr/bin/env bash
# Builds charcell and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target charcell charcell-cli charcell_python
exec ./build/charcell
