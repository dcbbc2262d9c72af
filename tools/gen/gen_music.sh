#!/usr/bin/env bash
# Renders the music track with gen_music and encodes it as Ogg Vorbis; writes music/music.xml.
#   Usage: gen_music.sh GEN_MUSIC_PROGRAM MUSIC_DIR
set -euo pipefail
prog="$1"
music="$2"
mkdir -p "$music"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

"$prog" "$tmp/lunar_drift.wav"
# Quality 0 (about 60 kbit/s for this material) keeps the 80-second track near 600 kilobytes.
sox -R -q "$tmp/lunar_drift.wav" --comment "TITLE=Lunar Drift" --add-comment "ARTIST=Cubelune" -C 0 \
  "$music/lunar_drift.ogg"

cat >"$music/music.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<files>
  <file fname="lunar_drift.ogg" description="Lunar Drift" />
</files>
XML
