#!/usr/bin/env bash
# Checks that the engine's sources compile for arm64, then builds and runs
# every test twice: a normal build, then one with AddressSanitizer and
# UndefinedBehaviorSanitizer. Then the fuzz targets, built with clang under
# both sanitizers, each run for a fixed number of inputs from its seeds and
# over every input kept from an earlier finding.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

run_suite() {
  local dir="$1"; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

bash scripts/check-arm64.sh
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The sanitized build takes the plain lanes, as a processor without the
# vector extensions (or another than x86-64) does: so each way of the kernels
# runs the whole suite, the vector lanes in the normal build and the plain
# ones here under the sanitizers, while the fuzz targets (clang) still run the
# vector lanes under the sanitizers.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DCHARCELL_SANITIZE=ON -DCHARCELL_BENCH=OFF -DCHARCELL_PLAIN_LANES=ON

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCHARCELL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzzers
ctest --test-dir build-fuzz --output-on-failure -j"$jobs"
echo "The engine compiles for arm64, all tests passed, normal and sanitized, and the fuzz targets found nothing."
