#!/usr/bin/env bash
# Makes the bundled side-by-side demo clip from ffmpeg's generated sources: each eye is
# 640x360, a dark field with a coloured bar at the top (red for the left eye, cyan for the
# right), a white ball bouncing with a 24 px disparity between the eyes, and the eye's letter.
# In SBS or TB mode the eye shown alternates each refresh; in anaglyph the ball floats in front.
set -euo pipefail
out="${1:-$(dirname "$0")/tandemvue-demo-sbs.mp4}"
eye() { # $1 = input label, $2 = bar colour, $3 = ball x offset, $4 = letter, $5 = output label
  echo "color=c=0x0b1a2a:s=640x360:r=30:d=8,
    drawbox=x=0:y=0:w=640:h=40:color=$2:t=fill,
    drawbox=x=20:y=300:w=600:h=20:color=0x3c6e8f:t=fill,
    drawtext=text='$4':fontcolor=white:fontsize=48:x=20:y=60[bg$1];
    color=c=white:s=60x60:r=30:d=8[ball$1];
    [bg$1][ball$1]overlay=x='$3+290+200*sin(2*PI*t/4)':y='150+80*abs(sin(2*PI*t/2))'[$5]"
}
graph="$(eye a 0xd02020 12 L left);$(eye b 0x20c0d0 -12 R right);[left][right]hstack=inputs=2,format=yuv420p[v]"
if ! ffmpeg -hide_banner -filters 2>/dev/null | grep -q ' drawtext '; then
  graph=$(echo "$graph" | sed -E "s/,[[:space:]]*drawtext=[^[]*//g")
fi
ffmpeg -hide_banner -loglevel error -y \
  -filter_complex "$graph" -map "[v]" \
  -c:v libx264 -preset veryslow -crf 30 -tune animation -movflags +faststart -an "$out"
