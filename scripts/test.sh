#!/usr/bin/env bash
# Installs what is missing, builds, compiles the Windows backends, and runs the whole suite. The
# Windows player's own tests (label wine-app) run when scripts/windows/build-deps.sh's library
# cache is there. The tests labelled "engine" run a second time in a small build against the
# bundled engine (build-engine/), whose cache scripts/engine/build-engine.sh builds first when it
# is not there (TANDEMVUE_BUILD_ENGINE=0 skips that).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
wine_app_note=""
if bash scripts/windows/build-deps.sh --cache-dir >/dev/null 2>&1; then
  bash scripts/install-deps.sh --windows
else
  wine_app_note="wine-app tests not run: no Windows library cache (build it with: bash scripts/install-deps.sh --windows && bash scripts/windows/build-deps.sh)"
fi
# The programs that make the two-view (MV-HEVC) clips, x265 and FFmpeg from trixie's sources:
# 100 s on 5 cores of a busy machine, about 4 min on 2; built once, then reused. Without them
# the two-view tests skip. TANDEMVUE_CLIP_TOOLS=0 leaves them out.
if [ "${TANDEMVUE_CLIP_TOOLS:-1}" != 0 ]; then
  TANDEMVUE_ENGINE_JOBS=$(nproc 2>/dev/null || echo 2) bash scripts/spatial/build-clip-tools.sh \
    >/dev/null || echo "the two-view clip tools were not built: their tests skip" >&2
fi
bash scripts/install-udev-rule.sh || echo "the dongle's udev rule was not installed (needs root)" >&2
bash scripts/build.sh -DTANDEMVUE_BUILD_TESTS=ON
bash scripts/check-windows-backends.sh
jobs=$(nproc 2>/dev/null || echo 2)
status=0
ctest --test-dir build --output-on-failure -j "$jobs" || status=1

# The bundled engine: FFmpeg 7.1, libplacebo and libmpv 0.40 from trixie's sources. Measured on 2
# cores of a busy machine: 4 min 45 s (7.5 CPU-minutes) to build the cache once; then about
# 2.5 min for the engine tests' build and their run.
engine_note=""
if ! bash scripts/engine/build-engine.sh --cache-dir >/dev/null 2>&1 &&
  [ "${TANDEMVUE_BUILD_ENGINE:-1}" != 0 ]; then
  bash scripts/install-deps.sh --engine
  TANDEMVUE_ENGINE_JOBS=$jobs bash scripts/engine/build-engine.sh >/dev/null || status=1
fi
if bash scripts/engine/build-engine.sh --cache-dir >/dev/null 2>&1; then
  cmake -S . -B build-engine -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDEMVUE_ENGINE=bundled
  cmake --build build-engine -j "$jobs" --target tv_engine_tests
  ctest --test-dir build-engine --output-on-failure -j "$jobs" -L engine || status=1
else
  engine_note="engine tests not run on the bundled engine: no engine cache (build it with: bash scripts/install-deps.sh --engine && bash scripts/engine/build-engine.sh)"
fi

# Every fuzz target over its seed corpus for a bounded number of inputs (build-fuzz/), the whole
# suite under ASan + UBSan (build-asan/) and the threaded tests under TSan (build-tsan/), all
# built with clang (README, "Sanitizers and fuzzing"). Measured on 2 cores of a busy machine:
# about 3.5 min for the fuzz targets, 8 + 4 min for the ASan build and suite, 1 min for TSan.
# TANDEMVUE_SANITIZER_SUITE=0 leaves the ASan and TSan runs out.
bash scripts/sanitize.sh fuzz || status=1
if [ "${TANDEMVUE_SANITIZER_SUITE:-1}" != 0 ]; then
  bash scripts/sanitize.sh address || status=1
  bash scripts/sanitize.sh thread || status=1
fi
[ -z "$wine_app_note" ] || echo "$wine_app_note"
[ -z "$engine_note" ] || echo "$engine_note"
exit $status
