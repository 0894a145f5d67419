#!/usr/bin/env bash
# Renders the PNG pictures from their SVG sources (needs qt6-svg-dev). With --sheet FILE it also
# writes a contact sheet of every picture at the sizes the control window shows them.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -fPIC -O1 -o "$work/render_icons" "$here/render_icons.cpp" \
    $(pkg-config --cflags --libs Qt6Svg Qt6Gui)
export QT_QPA_PLATFORM=offscreen
# The spinner is drawn at 17 px logical size; 64 px keeps it sharp at any screen scale.
"$work/render_icons" png "$here/spinner.svg" "$here/spinner.png" 64
# The dongle prompt shows the laptop at 360 px and the dongle at up to about 230 px wide; twice
# that keeps both sharp on a high-density screen.
"$work/render_icons" png "$here/laptop.svg" "$here/laptop.png" 720
"$work/render_icons" png "$here/logo_dongle.svg" "$here/logo_dongle.png" 720x300
# The application icon in the sizes desktops look for in the hicolor theme.
for size in 48 128 256; do
    "$work/render_icons" png "$here/icon.svg" "$here/app/tandemvue-$size.png" "$size"
done
if [ "${1:-}" = "--sheet" ] && [ -n "${2:-}" ]; then
    "$work/render_icons" sheet "$2" "$here"/*.svg
fi
