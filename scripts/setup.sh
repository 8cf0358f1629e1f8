#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what a fresh Debian 12 machine is missing and builds Kladdora into build/.
# Packages already present are skipped, and the build is incremental.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates npm
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  nlohmann-json3-dev libzip-dev librsvg2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-core poppler-utils xvfb xauth
  at-spi2-core python3-pyatspi dbus
  zip unzip
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64 libwine
  desktop-file-utils appstream dpkg-dev
  clang libclang-rt-dev llvm clang-format
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A machine that already has Node.js and npm from elsewhere does not need Debian's npm.
if command -v npm >/dev/null 2>&1; then
  filtered=(); for p in "${missing[@]}"; do [ "$p" = npm ] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --no-build: install only.
if [ "${1:-}" = --no-build ]; then
  exit 0
fi

build_type="${KLADDORA_BUILD_TYPE:-RelWithDebInfo}"
# Further settings for the build, for example -DKLADDORA_WARNINGS_AS_ERRORS=ON
# (scripts/test.sh); a build tree that exists already takes them over.
read -r -a extra <<<"${KLADDORA_CMAKE_ARGS:-}"
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${extra[@]+"${extra[@]}"}"
elif [ ${#extra[@]} -gt 0 ]; then
  cmake -S . -B build "${extra[@]}" >/dev/null
fi
cmake --build build --parallel "$(nproc)"
