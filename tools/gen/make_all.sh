#!/usr/bin/env bash
# Remakes every generated asset of the game under data/ and music/. Not part of the build: the results are
# committed. Needs the generator packages of scripts/install_deps.sh --test (libjpeg, FreeType, DejaVu fonts,
# sox with Ogg Vorbis, espeak-ng).
#   tools/gen/make_all.sh [images|font|sounds|music|icon ...]   (default: all of them)
# The icon (packaging/cubelune.svg, drawn by hand) is rendered to packaging/cubelune.png with rsvg-convert.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${CUBELUNE_GEN_BUILD:-$root/build-gen}"
data="$root/data"
music="$root/music"
what=("$@")
[ ${#what[@]} -eq 0 ] && what=(images font sounds music icon)

need_build() {
  cmake -S "$root/tools/gen" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j2 --target "$@" >/dev/null
}

for w in "${what[@]}"; do
  case "$w" in
    images)
      need_build gen_images
      "$build/gen_images" "$data"
      "$root/tools/gen/write_descriptors.sh" "$data"
      ;;
    font)
      need_build gen_font
      mkdir -p "$data/font"
      "$build/gen_font" /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
        "$data/font/verdana_50pt_bold_32bit.tga"
      ;;
    sounds)
      "$root/tools/gen/gen_sounds.sh" "$data"
      ;;
    music)
      need_build gen_music
      "$root/tools/gen/gen_music.sh" "$build/gen_music" "$music"
      ;;
    icon)
      rsvg-convert -w 256 -h 256 "$root/packaging/cubelune.svg" -o "$root/packaging/cubelune.png"
      ;;
    *)
      echo "unknown asset family: $w" >&2
      exit 2
      ;;
  esac
done
