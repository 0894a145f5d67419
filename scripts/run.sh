#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player on the bundled side-by-side demo clip.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec build/tandemvue "$@" resources/demo/tandemvue-demo-sbs.mp4
