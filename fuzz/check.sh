#!/usr/bin/env bash
# A fuzz target's test: every input kept from its findings, then a short
# search from its seeds (a fixed number of inputs from a fixed random seed,
# within a time cap; see bounds.sh), under the bounds of a real search. What the
# search finds new goes to a scratch corpus, never into the repository; a
# finding is kept in OUTPUT_DIR as <target>-crash-..., -timeout-... or -oom-....
#
#   fuzz/check.sh TARGET_BINARY OUTPUT_DIR
set -euo pipefail
binary=$(realpath "$1")
output=$(realpath "$2")
target=$(basename "$binary")
source "$(dirname "$0")/bounds.sh"
fuzz_settings "$target"

# The word targets change the working directory: every path is absolute.
prefix=(-artifact_prefix="$output/$target-")
shopt -s nullglob
kept=("$regressions"/*)
if ((${#kept[@]})); then
  # Each as a whole file: a corpus would cut it to -max_len.
  "$binary" "${bounds[@]}" "${prefix[@]}" "${kept[@]}"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$binary" "${bounds[@]}" "${search[@]}" "${prefix[@]}" -runs="$check_runs" -max_total_time="$check_seconds" -seed=1 -print_final_stats=1 "$scratch" "${seeds[@]}"
