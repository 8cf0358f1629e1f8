#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix: exactly the program, its module,
# the icons, the desktop entry and the metadata land there, and the installed
# program loads its module from the prefix (not from the build tree), also
# after the prefix has moved, and starts to its first frame.
# Usage: install_test.sh BUILD_DIR LIBDIR
set -euo pipefail
build=$1
libdir=$2
source "$(dirname "$0")/expected_files.sh"
unset LD_LIBRARY_PATH

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 || {
  cat "$tmp/install.log"
  fail "cmake --install failed"
}

actual=$(cd "$tmp/prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
diff -u <(expected_files "$libdir") <(echo "$actual") || fail "the installed files differ from the expected ones"

# No path into the build tree, only one relative to the program.
runpath=$(readelf -d "$tmp/prefix/bin/kladdora" | grep -E 'R(UN)?PATH' || true)
echo "$runpath"
[[ "$runpath" == *"[\$ORIGIN/../$libdir]"* ]] || fail "the program's RUNPATH is not \$ORIGIN/../$libdir"
[[ "$runpath" != *"$build"* ]] || fail "the program's RUNPATH points into the build tree"

check_module() {
  local prefix=$1 resolved
  local deps
  deps=$(ldd "$prefix/bin/kladdora")
  ! grep -q "not found" <<<"$deps" || {
    echo "$deps"
    fail "a library of the installed program is not found"
  }
  resolved=$(awk '/libkladdora-app\.so/ { print $3 }' <<<"$deps")
  [ -n "$resolved" ] || fail "ldd does not list libkladdora-app.so"
  [ "$(realpath "$resolved")" = "$(realpath "$prefix/$libdir/libkladdora-app.so")" ] \
    || fail "libkladdora-app.so resolves to $resolved, not into $prefix"
  echo "libkladdora-app.so => $resolved"
}
check_module "$tmp/prefix"
mv "$tmp/prefix" "$tmp/moved"
check_module "$tmp/moved"

# The installed program starts on an empty data directory of its own and
# paints its first frame (the measurement hook ends it right after that).
mkdir -p "$tmp/data" "$tmp/config"
out=$(XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=offscreen \
  KLADDORA_EXIT_AFTER_FIRST_FRAME=1 timeout 120 "$tmp/moved/bin/kladdora" 2>"$tmp/run.log") || {
  cat "$tmp/run.log"
  fail "the installed program did not run to its first frame"
}
[ "$out" = "first frame" ] || fail "unexpected output of the installed program: $out"
[ -f "$tmp/data/net.vostrel/Kladdora/kladdora.sqlite" ] || fail "the installed program did not create its database"
echo "PASS"
