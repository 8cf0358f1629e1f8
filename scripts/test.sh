#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Kladdora and runs every test (widgets offscreen);
# then the checked build: the whole test suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets' corpora replayed and each target
# fuzzed for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests' build is strict: every source file formatted as .clang-format
# says (checked before anything is built), and no compiler warning in the
# project's own code. Its debug information is line tables only, enough for
# backtraces.
./scripts/setup.sh --no-build
./scripts/check_style.sh
KLADDORA_CMAKE_ARGS="-DKLADDORA_WARNINGS_AS_ERRORS=ON -DKLADDORA_DEBUG_LINES_ONLY=ON" ./scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
# The checked build takes the SQLite3 Multiple Ciphers source the first build
# fetched and checked.
if [ -z "${SQLITE3MC_SOURCE_DIR:-}" ] && [ -f build/_deps/sqlite3mc/src/sqlite3.c ]; then
  export SQLITE3MC_SOURCE_DIR="$PWD/build/_deps/sqlite3mc/src"
fi
./scripts/sanitize.sh
./scripts/fuzz.sh --ci --no-build
