#!/usr/bin/env bash
# Installs what is missing, builds, compiles the Windows backends, and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
bash scripts/install-udev-rule.sh || echo "the dongle's udev rule was not installed (needs root)" >&2
bash scripts/build.sh -DTANDEMVUE_BUILD_TESTS=ON
bash scripts/check-windows-backends.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure -j "$jobs"
