#!/usr/bin/env bash
# Writes small seed inputs for the resource fuzz targets into OUT/{pack,tga,jpeg,file_list}.
# Usage: fuzz/res/make_seeds.sh OUT PACK_TOOL
set -euo pipefail
out="$1"; tool="$2"
src="$(cd "$(dirname "$0")/../.." && pwd)"
im=convert-im6.q16
mkdir -p "$out"/{pack,tga,jpeg,file_list}
for s in 1x1 2x2; do
  for r in 0 1; do
    $im -size 48x32 plasma:fractal -sampling-factor "$s" -define jpeg:restart-interval=$r -quality 80 \
      "$out/jpeg/p_${s}_$r.jpg"
  done
done
$im -size 16x16 gradient:red-blue -sampling-factor 2x2 "$out/jpeg/small.jpg"
$im -size 20x12 gradient:red-blue -compress RLE "$out/tga/rle24.tga"
$im -size 20x12 gradient:red-blue -compress None "$out/tga/raw24.tga"
$im -size 20x12 gradient:red-blue -alpha set -channel A -evaluate set 50% -compress RLE "$out/tga/rle32.tga"
$im -size 20x12 gradient: -type Grayscale -compress RLE "$out/tga/grey.tga"
cp "$src"/data/*.xml "$out/file_list/" 2>/dev/null || true
[ -f "$src/music/music.xml" ] && cp "$src/music/music.xml" "$out/file_list/"
root=$(mktemp -d)
mkdir -p "$root/data/sub" "$root/music"
cp "$out/tga/rle24.tga" "$root/data/sub/a.tga"
echo '<files><file fname="x.ogg"/></files>' > "$root/music/music.xml"
head -c 300 /dev/zero > "$root/data/zeros.bin"
"$tool" --create "$out/pack/small.pak" "$root" > /dev/null
rm -rf "$root"
ls -R "$out" | head -40
