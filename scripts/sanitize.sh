#!/usr/bin/env bash
# Builds and runs the project under a sanitizer or the fuzz targets, each in a folder of its own,
# with clang (Debian's clang-14 and libclang-rt-14-dev; scripts/install-deps.sh --test installs
# them):
#   sanitize.sh fuzz      build-fuzz/: the libFuzzer targets, each for a bounded number of inputs
#                         (ctest -L fuzz)
#   sanitize.sh address   build-asan/: the whole suite under ASan + UBSan, leaks checked
#   sanitize.sh thread    build-tsan/: the threaded tests under TSan (ctest -L tsan)
# Extra arguments go to ctest (for example -R NAME). Uses every core unless JOBS is set.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?fuzz, address or thread}
shift
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
export CC=${CC:-clang-14} CXX=${CXX:-clang++-14}
case "$kind" in
  fuzz)
    dir=build-fuzz
    options=(-DTANDEMVUE_FUZZ=ON -DTANDEMVUE_BUILD_TESTS=OFF)
    targets=(--target tv_fuzz_targets)
    labels=(-L fuzz) ;;
  address)
    dir=build-asan
    options=(-DTANDEMVUE_SANITIZERS=address,undefined)
    targets=()
    labels=() ;;
  thread)
    dir=build-tsan
    options=(-DTANDEMVUE_SANITIZERS=thread)
    targets=(--target tv_tsan_tests)
    labels=(-L tsan) ;;
  *)
    echo "sanitize.sh: unknown kind $kind (fuzz, address or thread)" >&2
    exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build "$dir" -j "$jobs" "${targets[@]}"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${labels[@]}" "$@"
