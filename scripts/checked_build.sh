# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/sanitize.sh and scripts/fuzz.sh from the repository root:
# the checked build tree, built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, with the fuzz targets (both scripts share it, so
# it is built once).
#
# SQLITE3MC_SOURCE_DIR (environment) is passed on to CMake to build without
# downloading SQLite3 Multiple Ciphers.
checked_build_dir="$PWD/build-checked"

# Configures the tree (again, cheaply, when it exists).
configure_checked_build() {
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "The checked build needs clang (scripts/setup.sh installs it)." >&2
    exit 2
  fi
  local extra=()
  [ -n "${SQLITE3MC_SOURCE_DIR:-}" ] && extra+=("-DSQLITE3MC_SOURCE_DIR=$SQLITE3MC_SOURCE_DIR")
  CC=clang CXX=clang++ cmake -S . -B "$checked_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKLADDORA_SANITIZE=ON -DKLADDORA_BUILD_FUZZERS=ON -DKLADDORA_BUILD_BENCHMARKS=OFF \
    -DKLADDORA_DEBUG_LINES_ONLY=ON "${extra[@]}" >/dev/null
}
