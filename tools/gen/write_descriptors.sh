#!/usr/bin/env bash
# Writes the XML descriptors that go with the generated pictures and the piece list:
# data/textures.xml, data/sky_bluedream.xml and data/tiles.xml.   Usage: write_descriptors.sh DATA_DIR
set -euo pipefail
data="$1"

# The texture slots, in the order the game fills them. The sixth picture (a second background) is bound after
# the first one and replaced at once, but it is listed, so it ships.
cat >"$data/textures.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<files>
  <file fname="textures/tile_texture.jpg" description="block surface" />
  <file fname="textures/spheremap.jpg" description="sphere map of the sky" />
  <file fname="textures/billboard_star_bw.tga" description="star sprite for billboards" />
  <file fname="textures/opengl_small.tga" description="small logo" />
  <file fname="textures/dragon_bg_10x20.tga" description="arena background, 10 x 20" />
  <file fname="textures/bg_girl1.tga" description="second background" />
</files>
XML

# The six faces of the sky box in the order +x, -x, +y, -y, +z, -z.
cat >"$data/sky_bluedream.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<skybox>
  <image file="sky/posx.jpg" />
  <image file="sky/negx.jpg" />
  <image file="sky/posy.jpg" />
  <image file="sky/negy.jpg" />
  <image file="sky/posz.jpg" />
  <image file="sky/negz.jpg" />
</skybox>
XML

# The piece shapes, for people and tools (the game builds the same table in code and does not read this file).
# Rows run from the top down; "0" is a block and "." an empty cell.
shapes=(
  "0000/....|5|0.5 0.5 0" "00/00|4|0.5 0.5 0" ".0./000/...|6|0 0 0" ".00/00./...|2|0 0 0" "00./.00/...|1|0 0 0"
  "0../000/...|3|0 0 0" "..0/000/...|7|0 0 0" "0/0/0/0/0" ".../.0./00./.0./.0." ".../.0./.00/.0./.0."
  ".../00./.0./.0./.0." ".../.00/.0./.0./.0." "0.0/000/..." ".00/.00/..0" "00./00./0.." "00./.0./.00"
  ".00/.0./00." ".00/00./.0." "00./.00/.0." "000/.0./.0." "00./.00/..0" ".00/00./0.." "000/0../0.."
  ".0./000/.0." "0.0/000/.0." "0.0/000/0.." "0.0/000/..0" ".../.00/00./.0./.0." ".../00./.00/.0./.0."
  "00../.00./..00" "000/.0./000" "...0.../.0.0.0./.0.0.0./00.0.00"
)
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<tiles rows="top-down" block="0" empty=".">'
  id=0
  for s in "${shapes[@]}"; do
    IFS='|' read -r rows color pivot <<<"$s"
    echo "  <tile id=\"$id\" color=\"${color:-random}\" pivot=\"${pivot:-0 0 0}\">"
    IFS='/' read -ra rr <<<"$rows"
    for r in "${rr[@]}"; do echo "    <row>$r</row>"; done
    echo "  </tile>"
    id=$((id + 1))
  done
  echo '  <style id="0" name="classic" shapes="7" />'
  echo '  <style id="1" name="pentomino" shapes="24" />'
  echo '  <style id="2" shapes="30" />'
  echo '  <style id="3" shapes="31" />'
  echo '  <style id="4" name="growing" />'
  echo '  <style id="5" shapes="32" />'
  echo '</tiles>'
} >"$data/tiles.xml"
