#!/usr/bin/env bash
# Configures and builds everything into build/ (the program is build/tandemvue). Extra
# arguments go to the configure step, e.g. -DTANDEMVUE_BUILD_TESTS=OFF for the player alone.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build -j "$jobs"
