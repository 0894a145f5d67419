#!/usr/bin/env bash
# Makes the two-view (MV-HEVC) test clips into FOLDER from two differently coloured eyes (left
# red, right green, each with the same white square moving across, so that a pair from two
# instants shows), with the programs of build-clip-tools.sh:
#   two-view-lhvc.mp4     the second layer's parameter sets in an lhvC box (as phones write it)
#   two-view-plain.mp4    a plain copy: those parameter sets only in the first sample
#   two-view.mkv          Matroska (no such box there)
#   two-view-damaged.mp4  with lhvC, but every picture of the second view garbled
#   two-view-damaged-late.mp4  the same from its second second on (the first 25 pictures whole)
#   two-view-cut.mp4      with lhvC, but the second view stops after its first second
#   side-by-side.mp4      the same pair as one side-by-side HEVC picture (for comparisons)
# Each eye is SIZE (default 320x180), 25 frames a second, SECONDS long (default 4), a key frame
# a second, no B-frames (a raw stream has no timestamps to reorder them by).
#
# PICTURE "detail" makes eyes of moving detail instead (the same test picture, the right eye
# shifted a few pixels), for measuring what decoding costs.
#
#   make-two-view-clips.sh FOLDER [SECONDS] [SIZE] [PICTURE]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:?usage: make-two-view-clips.sh FOLDER [SECONDS]}
seconds=${2:-4}
size=${3:-320x180}
picture=${4:-colours}
[[ $size =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "SIZE must be WIDTHxHEIGHT: $size" >&2; exit 2; }
width=${BASH_REMATCH[1]}
height=${BASH_REMATCH[2]}
tools=$(bash "$here/build-clip-tools.sh" --cache-dir)/bin
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

eye() { # colour label
  local side=$((height / 11))
  echo "color=c=$1:s=${size}:r=25:d=$seconds[$2b];color=c=white:s=${side}x${side}:r=25:d=$seconds[$2s];[$2b][$2s]overlay=x='mod(n*$((width / 50)),$((width - side - 4)))':y=$(((height - side) / 2))[$2]"
}
# The eyes come from the system's ffmpeg (any version makes raw pictures).
if [ "$picture" = detail ]; then
  graph="testsrc2=s=$((width + 8))x${height}:r=25:d=$seconds,split[a][b];[a]crop=$width:$height:0:0[l];[b]crop=$width:$height:8:0[r];[l][r]hstack"
else
  graph="$(eye red l);$(eye 0x00ff00 r);[l][r]hstack"
fi
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$graph" -pix_fmt yuv420p -f rawvideo \
  "$work/pair.yuv"

common=(--input-res "$size" --fps 25 --bframes 0 --keyint 25 --min-keyint 25 --preset ultrafast
  --log-level error --no-progress)
printf -- '--num-views 2\n--format 1\n--input "%s"\n' "$work/pair.yuv" >"$work/views.cfg"
"$tools/x265" --multiview-config "$work/views.cfg" "${common[@]}" -o "$work/two.hevc" >/dev/null
"$tools/x265" --input "$work/pair.yuv" "${common[@]}" --input-res "$((2 * width))x$height" \
  -o "$work/sbs.hevc" >/dev/null

# Every coded slice of layer 1 (after the first WHOLE of them) gets its payload overwritten:
# the headers still say "view 1", its pictures cannot be decoded. With "cut", every unit of
# layer 1 after them is left out instead.
damage() { # input output whole [cut]
  /usr/bin/python3 - "$@" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
whole = int(sys.argv[3])
cut = len(sys.argv) > 4 and sys.argv[4] == 'cut'
seen = 0
kept = bytearray()
last = 0
i = 0
starts = []
while True:
    i = data.find(b'\x00\x00\x01', i)
    if i < 0:
        break
    starts.append(i + 3)
    i += 3
for k, s in enumerate(starts):
    end = starts[k + 1] - 3 if k + 1 < len(starts) else len(data)
    kind = (data[s] >> 1) & 0x3f
    layer = ((data[s] & 1) << 5) | (data[s + 1] >> 3)
    if layer == 1 and kind < 32:
        seen += 1
    if layer != 1 or seen <= whole:
        continue
    if cut:
        # The unit with its start code (and a four-byte start code's leading zero).
        begin = s - 4 if s >= 4 and data[s - 4] == 0 else s - 3
        kept += data[last:begin]
        last = end
    elif kind < 32:
        for j in range(s + 3, end - 1):
            data[j] = 0xa5 if data[j - 1] != 0 else 0x5a
if cut:
    kept += data[last:]
    data = kept
open(sys.argv[2], 'wb').write(data)
PY
}
damage "$work/two.hevc" "$work/damaged.hevc" 0
damage "$work/two.hevc" "$work/damaged-late.hevc" 25
damage "$work/two.hevc" "$work/cut.hevc" 25 cut

mux() { # input output extra...
  local in=$1 dest=$2
  shift 2
  "$tools/ffmpeg" -hide_banner -loglevel error -y -r 25 -i "$in" -c copy "$@" "$dest"
}
mux "$work/two.hevc" "$out/two-view-lhvc.mp4" -disposition:v default+multilayer
mux "$work/two.hevc" "$out/two-view-plain.mp4"
mux "$work/two.hevc" "$out/two-view.mkv"
mux "$work/damaged.hevc" "$out/two-view-damaged.mp4" -disposition:v default+multilayer
mux "$work/damaged-late.hevc" "$out/two-view-damaged-late.mp4" -disposition:v default+multilayer
mux "$work/cut.hevc" "$out/two-view-cut.mp4" -disposition:v default+multilayer
mux "$work/sbs.hevc" "$out/side-by-side.mp4"
