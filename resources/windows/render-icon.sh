#!/usr/bin/env bash
# Renders the executable's icon (tandemvue.ico, the first icon of tandemvue.rc, which the
# registry's DefaultIcon names) from the player's artwork, resources/icons/icon.svg: 16 to 64
# pixels as bitmaps for lists and captions, 256 as PNG for large tiles. Needs rsvg-convert
# (librsvg2-bin), ImageMagick and python3.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
small=()
for size in 16 20 24 32 40 48 64 256; do
  rsvg-convert -w "$size" -h "$size" -o "$work/$size.png" "$here/../icons/icon.svg"
  [ "$size" = 256 ] || small+=("$work/$size.png")
done
convert "${small[@]}" "$work/small.ico"
# ImageMagick 6 stores every size as a bitmap; the 256 pixel one goes in as its PNG instead.
python3 - "$work/small.ico" "$work/256.png" "$here/tandemvue.ico" <<'PY'
import struct, sys
ico = open(sys.argv[1], 'rb').read()
png = open(sys.argv[2], 'rb').read()
count = struct.unpack_from('<HHH', ico, 0)[2]
entries = [struct.unpack_from('<BBBBHHII', ico, 6 + 16 * i) for i in range(count)]
images = [ico[e[7]:e[7] + e[6]] for e in entries]
entries.append((0, 0, 0, 0, 1, 32, len(png), 0))
images.append(png)
offset = 6 + 16 * len(entries)
out = struct.pack('<HHH', 0, 1, len(entries))
for e, data in zip(entries, images):
    out += struct.pack('<BBBBHHII', *e[:6], len(data), offset)
    offset += len(data)
open(sys.argv[3], 'wb').write(out + b''.join(images))
PY
echo "wrote $here/tandemvue.ico"
