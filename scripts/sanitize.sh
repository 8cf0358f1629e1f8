#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the whole test suite with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer in the checked build tree (build-checked/, shared
# with scripts/fuzz.sh, which is why the fuzz targets are built as well) and
# runs it with ctest. Every sanitizer report fails the test that made it.
# Arguments go to ctest (for example -R test_data).
# SQLITE3MC_SOURCE_DIR: see scripts/checked_build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
source scripts/checked_build.sh
build="$checked_build_dir"

configure_checked_build
build_start=$(date +%s)
cmake --build "$build" --parallel "$(nproc)"
build_seconds=$(($(date +%s) - build_start))

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Leaks inside third-party libraries only; see the file.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Left out: HostileDocuments.DeepestDocumentsNeedLittleStack measures the
# stack the deepest avatar document needs on a thread of 512 KiB. AddressSanitizer
# puts red zones around every local, so the frames are several times larger
# than in any real build and the thread overflows; the measure holds for the
# program as built, and the regular test run keeps it.
# Left out as well: accessibility.atspi_tree reads the program's tree over
# AT-SPI. The tree and the bridge that serves it are Qt's, the same in both
# builds; the accessible interfaces of our own widgets run under the
# sanitizers in the widget tests. A sanitizer report would only reach the
# check as a program that stopped answering, and the slower program would
# stretch the check's waits towards their limits.
# And accessibility.every_screen: it starts the screenshot tool once for each
# of its 88 screens and audits names and Tab order, which are the same in
# both builds; under the sanitizers the starts alone would take minutes of
# the run, and the same screens run under them in the widget tests.
# And windows_wine.*: MinGW-built Windows programs under Wine, no sanitized code.
excluded='^(HostileDocuments\.DeepestDocumentsNeedLittleStack|accessibility\.atspi_tree|accessibility\.every_screen|windows_wine\..*)$'

test_start=$(date +%s)
status=0
# The tests' own timeouts (300 s each) stay. The MinGW checks (never the
# sanitized code) and the packaging checks run as they are: they install
# and start the sanitized program, a check of its own.
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" -E "$excluded" "$@" || status=$?
echo "checked build: ${build_seconds} s, tests under the sanitizers: $(($(date +%s) - test_start)) s"
exit "$status"
