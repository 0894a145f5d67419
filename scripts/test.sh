#!/usr/bin/env bash
# Installs what is missing, builds, compiles the Windows backends, and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
bash scripts/install-udev-rule.sh || echo "the dongle's udev rule was not installed (needs root)" >&2
bash scripts/build.sh -DTANDEMVUE_BUILD_TESTS=ON
bash scripts/check-windows-backends.sh
jobs=$(nproc 2>/dev/null || echo 2)
status=0
ctest --test-dir build --output-on-failure -j "$jobs" || status=1

# Every fuzz target over its seed corpus for a bounded number of inputs, built with clang and
# libFuzzer in build-fuzz/ (README, "Sanitizers and fuzzing").
bash scripts/sanitize.sh fuzz || status=1

# The suite under ASan + UBSan (build-asan/) and the threaded tests under TSan (build-tsan/)
# roughly double the time of the whole command: they run where there are the cores for it
# (TANDEMVUE_SANITIZER_SUITE=1 asks for them anyway, =0 leaves them out).
want=${TANDEMVUE_SANITIZER_SUITE:-auto}
if [ "$want" = 1 ] || { [ "$want" = auto ] && [ "$jobs" -ge 4 ]; }; then
  bash scripts/sanitize.sh address || status=1
  bash scripts/sanitize.sh thread || status=1
else
  echo "test.sh: the ASan/UBSan and TSan suites are left out on $jobs cores" \
    "(TANDEMVUE_SANITIZER_SUITE=1 runs them)"
fi
exit $status
