#!/usr/bin/env bash
# Searches for SECONDS with each fuzz target (or those named), one after the
# other, from its seeds, what it found before and the corpus earlier searches
# grew (kept in build-fuzz/corpus/, outside the repository). A finding is
# written to fuzz/regressions/TARGET/, from where the tests run it ever after;
# the search ends with status 1 when there was one.
#
#   fuzz/run.sh SECONDS [TARGET...]
#
# Builds the targets in build-fuzz/ first (clang, -DCHARCELL_FUZZ=ON), and
# checks that the costliest pictures within the readers' limits stay within
# the bounds of fuzz/bounds.sh.
set -euo pipefail
if (($# < 1)) || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
cd "$(dirname "$0")/.."
source fuzz/bounds.sh
targets=("$@")
((${#targets[@]})) || targets=("${fuzz_targets[@]}")
for target in "${targets[@]}"; do fuzz_settings "$target"; done

build="$PWD/build-fuzz"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCHARCELL_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

limits=$(mktemp -d)
trap 'rm -rf "$limits"' EXIT
python3 fuzz/make_seeds.py --limits "$limits"
declare -A limit_pictures=([bitmap_file_fuzzer]=bmp [jpeg_fuzzer]=jpeg [road_fuzzer]=road)
for target in "${targets[@]}"; do
  kind=${limit_pictures[$target]:-}
  [[ -n $kind ]] || continue
  fuzz_settings "$target"
  echo "== $target: the largest pictures within the limits"
  if ! "$build/fuzz/$target" "${bounds[@]}" -artifact_prefix="$limits/" "$limits/$kind"/*; then
    echo "$target: a picture within the readers' limits trips the bounds of fuzz/bounds.sh" >&2
    exit 1
  fi
done

found=()
for target in "${targets[@]}"; do
  fuzz_settings "$target"
  mkdir -p "$build/corpus/$target" "$regressions"
  echo "== $target: searching for $seconds s"
  if ! "$build/fuzz/$target" "${bounds[@]}" "${search[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$regressions/" "$build/corpus/$target" "${seeds[@]}" "$regressions"; then
    found+=("$target")
  fi
done
if ((${#found[@]})); then
  echo "Found by ${found[*]}: the inputs are in fuzz/regressions/; the tests run them from now on." >&2
  exit 1
fi
echo "Nothing found."
