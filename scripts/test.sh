#!/usr/bin/env bash
# Installs what is missing, builds, compiles the Windows backends, and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
for setup in scripts/install-udev-rule.sh; do
  [ -x "$setup" ] && bash "$setup"
done
bash scripts/build.sh
bash scripts/check-windows-backends.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure -j "$jobs"
