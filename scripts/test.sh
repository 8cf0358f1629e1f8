#!/usr/bin/env bash
# Installs what is missing, builds Kladdora and runs every test (widgets offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
