#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the seed corpora of the fuzz targets:
#   make-corpus.sh OUT    ->  OUT/copies/*, OUT/picture/*
set -euo pipefail
out=${1:?output folder}
rm -rf "$out/copies" "$out/picture"
mkdir -p "$out/copies" "$out/picture"

i=0
for text in "1" "3" "2.5" "3,5" " 7 " "+4" "-1" "0" "32767" "32768" "-32769" "1e3" \
            "1.000" "1.000,5" "abc" "" "nan" "inf" "0x10" "٣" "１２" "2..5" "--3"; do
    printf '%s' "$text" > "$out/copies/seed$((i++))"
done

pic="$out/picture"
convert -size 24x16 gradient:red-blue -fill yellow -draw 'rectangle 0,0 11,7' "$pic/seed.png"
for ext in jpg gif bmp tif webp; do
    convert "$pic/seed.png" "$pic/seed.$ext"
done
convert "$pic/seed.png" -interlace Plane "$pic/progressive.jpg"
convert "$pic/seed.png" -colors 4 "$pic/palette.png"
convert -size 3000x2 xc:gray "$pic/wide.jpg"
# HEIC and AVIF, from a PNG without colour chunks (the AV1 encoder refuses
# what ImageMagick's chunks make of it).
convert "$pic/seed.png" -strip "PNG24:$pic/plain.png"
heif-enc -q 60 "$pic/plain.png" -o "$pic/seed.heic" >/dev/null
heif-enc -A -q 60 "$pic/plain.png" -o "$pic/seed.avif" >/dev/null
rm "$pic/plain.png"
# A JPEG with a colour profile of its own.
convert "$pic/seed.jpg" -profile /usr/share/color/icc/colord/AdobeRGB1998.icc "$pic/adobe.jpg"
# Damaged copies: cut short, and with bytes flipped in the middle.
for f in "$pic"/seed.* "$pic"/progressive.jpg "$pic"/adobe.jpg; do
    size=$(stat -c %s "$f")
    head -c $((size / 2)) "$f" > "$f.cut"
    python3 - "$f" "$f.flipped" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
for k in range(len(data) // 3, min(len(data), len(data) // 3 + 8)):
    data[k] ^= 0x5A
open(sys.argv[2], "wb").write(bytes(data))
PY
done
printf 'nada de imagem' > "$pic/text"
echo "$out"
