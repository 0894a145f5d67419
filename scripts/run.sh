#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player on the bundled side-by-side demo clip.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Lets the desktop user open the 3D Dongle.
if [ "$(id -u)" -eq 0 ]; then
  bash scripts/install-udev-rule.sh || true
else
  sudo bash scripts/install-udev-rule.sh || true
fi
# The player alone: the tests need packages that only the test command installs.
bash scripts/build.sh -DTANDEMVUE_BUILD_TESTS=OFF
exec build/tandemvue "$@" resources/demo/tandemvue-demo-sbs.mp4
