#!/usr/bin/env bash
# Sets everything up, then opens the application window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/installer.sh
exec build/riviro_zurovaro_zeriro
