# SPDX-License-Identifier: GPL-3.0-or-later
# The files an installation holds, relative to its prefix, sorted; sourced by
# the packaging tests. $1: the library directory below the prefix.
expected_files() {
  local libdir=$1 size
  {
    echo "bin/kladdora"
    echo "$libdir/libkladdora-app.so"
    echo "share/applications/net.vostrel.Kladdora.desktop"
    echo "share/doc/kladdora/copyright"
    echo "share/metainfo/net.vostrel.Kladdora.metainfo.xml"
    for size in 16 24 32 48 64 128 256; do
      echo "share/icons/hicolor/${size}x${size}/apps/net.vostrel.Kladdora.png"
    done
    echo "share/icons/hicolor/scalable/apps/net.vostrel.Kladdora.svg"
  } | LC_ALL=C sort
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
