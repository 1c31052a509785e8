#!/usr/bin/env bash
# Whether the engine's tests catch the slips they guard against. Each mutant
# in scripts/mutants/ is a patch that puts one plausible slip into the code,
# described in its first line. One at a time, it is applied to a scratch copy
# of this checkout (as it stands, committed or not), the copy is rebuilt
# incrementally and the tests of the engine and of the front ends' test
# program (the records' writer among them) are run through ctest; a mutant is
# caught when a test fails, missed when they all pass. Not part of the test
# command.
#
#   scripts/mutants.sh                                  # every mutant
#   scripts/mutants.sh scripts/mutants/chart-upside-down.patch ...
#
# The copy, its build and a log of each mutant live in build-mutants/ (or
# $CHARCELL_MUTANTS_DIR); the checkout is only read. Exits 0 when every mutant
# is caught, 1 when one is missed or does not apply or build, 2 when the
# tests fail without any mutant.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scratch="${CHARCELL_MUTANTS_DIR:-$root/build-mutants}"
copy="$scratch/src"
build="$scratch/build"
logs="$scratch/logs"
jobs="${CHARCELL_MUTANTS_JOBS:-2}"
export QT_QPA_PLATFORM=offscreen

if [ $# -gt 0 ]; then
  mutants=("$@")
else
  mutants=("$root"/scripts/mutants/*.patch)
fi
mkdir -p "$copy" "$logs"

# Makes the copy hold the checkout's files. A file is copied only when its
# bytes differ, and then takes the present time, so that the build remakes
# what depends on it, a file a mutant had changed included.
sync_copy() {
  local wanted present
  wanted="$(mktemp)"
  present="$(mktemp)"
  (cd "$root" && git ls-files -co --exclude-standard -z) | sort -z >"$wanted"
  while IFS= read -r -d '' file; do
    [ -f "$root/$file" ] || continue  # deleted, not yet committed
    if ! cmp -s "$root/$file" "$copy/$file"; then
      mkdir -p "$(dirname "$copy/$file")"
      cp "$root/$file" "$copy/$file"
    fi
  done <"$wanted"
  (cd "$copy" && find . -type f -printf '%P\0') | sort -z >"$present"
  comm -z -13 "$wanted" "$present" | (cd "$copy" && xargs -0 -r rm -f --)
  rm -f "$wanted" "$present"
}

build_copy() {
  cmake -S "$copy" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHARCELL_BENCH=OFF >"$1" 2>&1 &&
    cmake --build "$build" -j"$jobs" --target charcell-engine-tests charcell-frontend-tests >>"$1" 2>&1
}

# The numbers ctest gives the tests of the engine's and the front ends' test
# programs.
guarding_tests() {
  ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, sys
tests = json.load(sys.stdin)["tests"]
print(",".join(str(n) for n, test in enumerate(tests, 1)
               if test.get("command") and test["command"][0].endswith(("/charcell-engine-tests", "/charcell-frontend-tests"))))'
}

run_tests() {
  ctest --test-dir "$build" -j"$jobs" --timeout 300 --stop-on-failure --output-on-failure \
    -I "0,0,0,$(guarding_tests)" >>"$1" 2>&1
}

sync_copy
if ! build_copy "$logs/unchanged.log" || ! run_tests "$logs/unchanged.log"; then
  echo "The tests fail without any mutant: see $logs/unchanged.log" >&2
  exit 2
fi

caught=0
failed=0
for mutant in "${mutants[@]}"; do
  name="$(basename "$mutant" .patch)"
  log="$logs/$name.log"
  if ! patch -p1 -s -d "$copy" --dry-run <"$mutant" >"$log" 2>&1; then
    verdict="does not apply"
  elif ! patch -p1 -s -d "$copy" --no-backup-if-mismatch <"$mutant" >>"$log" 2>&1 || ! build_copy "$log"; then
    verdict="does not build"
  elif run_tests "$log"; then
    verdict="missed"
  else
    verdict="caught"
  fi
  sync_copy
  printf '%-15s %s: %s\n' "$verdict" "$name" "$(head -n 1 "$mutant")"
  if [ "$verdict" = caught ]; then caught=$((caught + 1)); else failed=1; fi
done
echo "$caught of ${#mutants[@]} mutants caught; logs in $logs"
exit "$failed"
