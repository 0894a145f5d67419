#!/usr/bin/env bash
# Builds the program with the bundled engine (scripts/engine/build-engine.sh; built first when its
# cache is not there) into build-package/ and makes the Debian package
# build-package/tandemvue_VERSION_ARCH.deb from it; the engine goes into /usr/lib/tandemvue/.
# TANDEMVUE_PACKAGE_ENGINE=system makes a package on the system's libmpv and FFmpeg instead.
# Needs dpkg-dev (dpkg-shlibdeps computes the dependencies), which install-deps.sh --test adds.
set -euo pipefail
cd "$(dirname "$0")/.."
engine=${TANDEMVUE_PACKAGE_ENGINE:-bundled}
case "$engine" in
  bundled)
    bash scripts/install-deps.sh --engine
    bash scripts/engine/build-engine.sh >/dev/null
    ;;
  system) ;;
  *)
    echo "package.sh: TANDEMVUE_PACKAGE_ENGINE is '$engine'; it must be bundled or system" >&2
    exit 2
    ;;
esac
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTANDEMVUE_BUILD_TESTS=OFF "-DTANDEMVUE_ENGINE=$engine"
cmake --build build-package -j "$jobs"
cd build-package
cpack -G DEB
ls -1 "$PWD"/tandemvue_*.deb
