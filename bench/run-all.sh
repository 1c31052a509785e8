#!/usr/bin/env bash
# Runs every benchmark of bench/ in turn on the build BUILD (default: build)
# and prints their output, each under a heading that says what ran and how
# busy the machine was, so that the figures of docs/performance.md can be
# taken again in one go. Each figure is taken in ROUNDS rounds (default 5) and
# shown as the median and the spread, "median (min-max)" (bench/rounds.py).
# Run it on a quiet machine; it takes ten minutes or so.
set -euo pipefail
source="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-build}" 2>/dev/null && pwd)" || {
  echo "bench/run-all.sh: no build folder ${1:-build}; configure one first:" \
       "cmake -S . -B build -DCMAKE_BUILD_TYPE=Release" >&2
  exit 2
}

rounds="${ROUNDS:-5}"

# What the fast paths take on this processor: Otsu's search AVX, the
# binarisation and the gradient feature AVX2, the resampling AVX-512 VBMI
# (with F, BW and VL) or else AVX2; a build with plain lanes takes none.
extensions() {
  local flags used=""
  flags="$(sed -n 's/^flags[[:space:]]*: //p' /proc/cpuinfo | head -1)"
  if grep -q '^CHARCELL_PLAIN_LANES:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "none (a build with plain lanes)"
    return
  fi
  for extension in avx avx2; do
    [[ " $flags " == *" $extension "* ]] && used="$used ${extension^^}"
  done
  local vbmi=yes
  for extension in avx512f avx512bw avx512vl avx512vbmi; do
    [[ " $flags " == *" $extension "* ]] || vbmi=""
  done
  [[ -n "$vbmi" ]] && used="$used AVX-512-VBMI"
  echo "${used:- none}" | sed 's/^ //'
}

machine() {
  printf '=== machine: %s, %s cores, %s MB of memory; extensions the fast paths use: %s\n' \
    "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)" "$(nproc)" \
    "$(awk '/^MemTotal/ {print int($2 / 1024)}' /proc/meminfo)" "$(extensions)"
  printf '=== each figure: the median of %s rounds, (min-max) where they differ\n' "$rounds"
}

heading() {
  printf '\n=== %s\n=== %s UTC, %s cores, %s, load %s\n' "$1" "$(date -u '+%Y-%m-%d %H:%M')" "$(nproc)" \
    "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)" "$(cut -d' ' -f1-3 /proc/loadavg)"
}

cmake --build "$build" -j2 --target bench bench-window read-floor charcell-cli charcell_python >/dev/null
machine
each() { /usr/bin/python3 "$source/bench/rounds.py" "$rounds" "$@"; }

heading "the engine's commands and the road (build/bench, CPU time)"
/usr/bin/python3 "$source/bench/rounds.py" --benchmark "$rounds" "$build/bench"

heading "the window's commands on a large picture (build/bench-window, offscreen)"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" /usr/bin/python3 "$source/bench/rounds.py" --benchmark "$rounds" \
  "$build/bench-window"

heading "the batch against the read floor, and its memory (bench/batch_vs_read_floor.py)"
each /usr/bin/python3 "$source/bench/batch_vs_read_floor.py" "$build" --memory

heading "the Python module (bench/python_module_bench.py)"
each /usr/bin/python3 "$source/bench/python_module_bench.py" "$build"

heading "a GNT container against the NumPy and OpenCV peer, and its memory (bench/gnt_vs_opencv.py)"
each /usr/bin/python3 "$source/bench/gnt_vs_opencv.py" "$build"

heading "the gradient feature against its NumPy and OpenCV peer and the design's road over a GNT file (bench/gradient_vs_opencv.py)"
each /usr/bin/python3 "$source/bench/gradient_vs_opencv.py" "$build"

heading "features against measure_many over a GNT file, and their memory (bench/features_vs_measure_many.py)"
PYTHONPATH="$build/python" each /usr/bin/python3 "$source/bench/features_vs_measure_many.py"

heading "the cluster runner against the batch on this machine (bench/cluster_vs_batch.py)"
PYTHONPATH="$build/python" each /usr/bin/python3 "$source/bench/cluster_vs_batch.py" "$build"
