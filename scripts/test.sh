#!/usr/bin/env bash
# Installs what is missing, builds, compiles the Windows backends, and runs the whole suite. The
# Windows player's own tests (label wine-app) run when scripts/windows/build-deps.sh's library
# cache is there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
wine_app_note=""
if bash scripts/windows/build-deps.sh --cache-dir >/dev/null 2>&1; then
  bash scripts/install-deps.sh --windows
else
  wine_app_note="wine-app tests not run: no Windows library cache (build it with: bash scripts/install-deps.sh --windows && bash scripts/windows/build-deps.sh)"
fi
bash scripts/install-udev-rule.sh || echo "the dongle's udev rule was not installed (needs root)" >&2
bash scripts/build.sh -DTANDEMVUE_BUILD_TESTS=ON
bash scripts/check-windows-backends.sh
jobs=$(nproc 2>/dev/null || echo 2)
status=0
ctest --test-dir build --output-on-failure -j "$jobs" || status=$?
[ -z "$wine_app_note" ] || echo "$wine_app_note"
exit $status
