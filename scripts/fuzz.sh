#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the checked build tree (build-checked/, ASan + UBSan, shared with
# scripts/sanitize.sh) and runs the libFuzzer targets under fuzz/ in it.
#
#   scripts/fuzz.sh --ci            replays every committed corpus, then fuzzes
#                                   each target for a few seconds
#   scripts/fuzz.sh [--runs N]      fuzzes each target for N executions
#                   [--jobs J]      (default 1000000), J targets at a time
#                   [target ...]    (default 1), only the named targets
#   --fuzzers-only                  builds only the fuzz targets, not the
#                                   rest of the checked tree (tests, program)
#   --no-build                      uses the targets as built
#
# New corpus entries, crash artifacts and logs go to a scratch directory
# ($KLADDORA_FUZZ_OUT, default build-checked/fuzz-out/), never into the
# committed corpus fuzz/corpus/<target>/. An input that crashes is added to
# the committed corpus by hand, together with the mend. Exits non-zero when
# any target finds anything.
#
# SQLITE3MC_SOURCE_DIR: see scripts/checked_build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
source scripts/checked_build.sh
build="$checked_build_dir"

mode=full
runs=1000000
jobs=1
do_build=1
build_target=()
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) mode=ci ;;
    --runs) runs="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    --no-build) do_build=0 ;;
    --fuzzers-only) build_target=(--target fuzzers) ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    -*) echo "Unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

if [ "$do_build" = 1 ]; then
  configure_checked_build
  cmake --build "$build" "${build_target[@]}" --parallel "$(nproc)"
fi

out="${KLADDORA_FUZZ_OUT:-$build/fuzz-out}"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Options every run shares: a slow input is a finding after 30 s, and the
# memory limit stays below what two runs side by side may take.
common=(-timeout=30 -rss_limit_mb=2560 -print_final_stats=1)

# fuzz_one <target> <libFuzzer options...>: fuzzes into the scratch
# directory; writes the log and answers libFuzzer's exit status.
fuzz_one() {
  local target="$1"; shift
  local dir="$out/$target"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  "$build/fuzz/$target" "${common[@]}" -artifact_prefix="$dir/artifacts/" "$@" \
    "$dir/corpus" "$root/fuzz/corpus/$target" >"$dir/log" 2>&1
}

# summary <target> <status>: one line per target.
summary() {
  local target="$1" status="$2" dir="$out/$1"
  local execs findings
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$dir/log" | tail -1 | grep -o '[0-9]*$' || true)
  findings=$(find "$dir/artifacts" -type f | wc -l)
  printf '%-26s %12s executions  %s finding(s)  exit %s\n' "$target" "${execs:-?}" "$findings" "$status"
  if [ "$status" != 0 ] || [ "$findings" != 0 ]; then
    echo "  log: $dir/log"
    find "$dir/artifacts" -type f -printf '  artifact: %p\n'
    grep -m1 -E 'ERROR: |runtime error|invariant broken|==ERROR' "$dir/log" | sed 's/^/  /' || true
  fi
}

failed=0
start=$(date +%s)
if [ "$mode" = ci ]; then
  for target in "${targets[@]}"; do
    # Every committed input once, crashers of earlier mends included.
    if ! "$build/fuzz/$target" "${common[@]}" "$root"/fuzz/corpus/"$target"/* >"$out/$target.replay.log" 2>&1; then
      echo "$target: the committed corpus fails, see $out/$target.replay.log"
      failed=1
    fi
  done
  for target in "${targets[@]}"; do
    status=0
    fuzz_one "$target" -max_total_time=5 || status=$?
    summary "$target" "$status"
    [ "$status" = 0 ] || failed=1
  done
else
  running=0
  for target in "${targets[@]}"; do
    ( status=0; fuzz_one "$target" -runs="$runs" || status=$?; echo "$status" >"$out/$target/status" ) &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait
  for target in "${targets[@]}"; do
    status=$(cat "$out/$target/status")
    summary "$target" "$status"
    [ "$status" = 0 ] || failed=1
  done
fi
echo "fuzzing took $(($(date +%s) - start)) s; scratch directory: $out"
exit "$failed"
