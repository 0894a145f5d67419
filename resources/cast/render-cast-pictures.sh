#!/usr/bin/env bash
# Renders the cast dialog's pictures from their SVG sources (needs qt6-svg-dev and, for WebP,
# qt6-image-formats-plugins). With --preview FILE it also writes them side by side on the
# dialog's panel colour.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -fPIC -O1 -o "$work/render_cast_pictures" "$here/render_cast_pictures.cpp" \
    $(pkg-config --cflags --libs Qt6Svg Qt6Gui)
export QT_QPA_PLATFORM=offscreen
"$work/render_cast_pictures" picture "$here/tandemvue.svg" "$here/tandemvue.webp"
"$work/render_cast_pictures" picture "$here/quillora.svg" "$here/quillora.png"
"$work/render_cast_pictures" picture "$here/cast_chevron.svg" "$here/cast_chevron.png"
if [ "${1:-}" = "--preview" ] && [ -n "${2:-}" ]; then
    "$work/render_cast_pictures" preview "$2" "$here/tandemvue.svg" "$here/quillora.svg" \
        "$here/cast_chevron.svg"
fi
