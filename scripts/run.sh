#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds and starts Kladdora.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Kladdora braucht eine grafische Oberfläche: es ist kein Display gesetzt (DISPLAY/WAYLAND_DISPLAY), z. B. mit 'xvfb-run -a ./scripts/run.sh' starten." >&2
  exit 1
fi
exec ./build/kladdora "$@"
