#!/usr/bin/env bash
# Renders the account dialog's sign-in button picture (354x80) from its SVG source; needs
# librsvg2-bin.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
rsvg-convert -w 354 -h 80 -o "$here/google_auth_dark.png" "$here/google_auth_dark.svg"
