#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with CPack into a temporary directory and checks
# its name, its fields (the dependencies found by dpkg-shlibdeps among them)
# and that it holds exactly the installation's files below /usr.
# Usage: deb_test.sh BUILD_DIR LIBDIR VERSION RELEASE
set -euo pipefail
build=$1
libdir=$2
version=$3
release=$4
source "$(dirname "$0")/expected_files.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out") >"$tmp/cpack.log" 2>&1 || {
  cat "$tmp/cpack.log"
  fail "cpack failed"
}
deb="$tmp/out/kladdora_${version}-${release}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || {
  ls "$tmp/out"
  fail "no package $(basename "$deb")"
}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kladdora ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version-$release" ] || fail "Version is $(field Version)"
[ "$(field Section)" = education ] || fail "Section is $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
echo "Depends: $depends"
grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends does not name libqt6widgets6"
for lib in libqt6printsupport6 libzip4 librsvg2-2; do
  grep -q "$lib" <<<"$depends" || fail "Depends does not name $lib"
done

grep -q 'fonts-noto-core' <<<"$(field Recommends)" || fail "Recommends does not name fonts-noto-core"

# One licence throughout: the package's copyright file and its AppStream file.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/kladdora/copyright >"$tmp/copyright"
grep -q '^Files: \*$' "$tmp/copyright" || fail "copyright has no stanza for the program's files"
grep -A2 '^Files: \*$' "$tmp/copyright" | grep -q '^License: GPL-3.0-or-later$' || fail "copyright does not name GPL-3.0-or-later"
# Read from a file, not from the pipe: grep -q stops reading at its match,
# and tar, still writing, would end on SIGPIPE and fail the pipeline.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/metainfo/net.vostrel.Kladdora.metainfo.xml >"$tmp/metainfo.xml"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$tmp/metainfo.xml" ||
  fail "the AppStream file names another licence"

actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | LC_ALL=C sort)
diff -u <(expected_files "$libdir") <(echo "$actual") || fail "the package's files differ from the expected ones"
echo "PASS"
