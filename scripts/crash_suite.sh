#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The long crash-consistency run: the workload killed with SIGKILL
# KLADDORA_CRASH_KILLS times per mode (plain, encrypted; default 200), the
# password change KLADDORA_REKEY_KILLS times per direction (default 50), and
# the installation of a backup and the restore of replaced data
# KLADDORA_REPLACE_KILLS times each, on plain and on encrypted data with
# pictures (default 100), each data directory then opened again and checked. KLADDORA_CRASH_SEED repeats a run;
# KLADDORA_CRASH_KEEP=<dir> keeps a copy of every file that fails a check.
# Uses the build tree `build/` (BUILD_DIR overrides) and builds what it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export KLADDORA_CRASH_KILLS="${KLADDORA_CRASH_KILLS:-200}"
export KLADDORA_REKEY_KILLS="${KLADDORA_REKEY_KILLS:-50}"
export KLADDORA_REPLACE_KILLS="${KLADDORA_REPLACE_KILLS:-100}"

cmake --build "$build" --target test_crash crash_driver
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
start=$(date +%s)
status=0
"$build/tests/crash/test_crash" 2>&1 | tee "$log" || status=$?
seconds=$(( $(date +%s) - start ))

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }
echo
echo "== crash suite summary (${seconds} s) =="
grep '^crash-summary ' "$log" | while read -r line; do
  printf 'workload %-9s kills %4s  integrity errors %s  acknowledged writes checked %6s  writes lost %s  unexpected rows %s  driver failures %s  wrong password answered "malformed" %s\n' \
    "$(field mode "$line")" "$(field kills "$line")" "$(field integrity_errors "$line")" \
    "$(field acks_checked "$line")" "$(field writes_lost "$line")" "$(field unexpected_rows "$line")" \
    "$(field driver_failures "$line")" "$(field wrong_password_reported_malformed "$line")"
done
grep '^rekey-summary ' "$log" | while read -r line; do
  printf 'rekey %-25s kills %3s  old %3s  new %3s  neither %s  integrity/data errors %s  (%s bytes, change takes %s ms)\n' \
    "$(field direction "$line")" "$(field kills "$line")" "$(field old "$line")" "$(field new "$line")" \
    "$(field neither "$line")" "$(field integrity_or_data_errors "$line")" "$(field file_bytes "$line")" \
    "$(field rekey_ms "$line")"
done
grep '^replace-summary ' "$log" | while read -r line; do
  printf 'replace %-17s kills %3s  old %3s  new %3s  neither %s  errors (integrity, data, pictures, replaced data) %s  (takes %s ms)\n' \
    "$(field mode "$line")" "$(field kills "$line")" "$(field old "$line")" "$(field new "$line")" \
    "$(field neither "$line")" "$(field errors "$line")" "$(field replace_ms "$line")"
done
seed=$(grep -m1 -o 'seed=[0-9]*' "$log" || true)
echo "${seed:-seed unknown}; tests: $(grep -E '^\[  (PASSED|FAILED)  \]' "$log" | head -2 | tr '\n' ' ')"
exit "$status"
