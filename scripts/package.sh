#!/usr/bin/env bash
# Builds the program and makes the Debian package build/tandemvue_VERSION_ARCH.deb from it.
# Needs dpkg-dev (dpkg-shlibdeps computes the dependencies), which install-deps.sh --test adds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
cpack -G DEB
ls -1 "$PWD"/tandemvue_*.deb
