#!/usr/bin/env bash
# The drawing of this build beside an older one on the very same pictures: tools/render_fixture draws fixed ASCII
# arenas (with the log console and the head-up texts) through the game's own drawing calls, so both builds draw
# the same scene, which the demo games of two builds do not (their rules and menus differ).
#   1. Pictures: both draw every arena at 640 x 480; the number of pixels that differ, arena by arena.
#   2. Time: ROUNDS runs of each, interleaved, FRAMES frames of each arena at 1280 x 720 (each finished with
#      glFinish); the median and the smallest CPU time per frame (all threads, llvmpipe's included) and the ratio.
#   3. INSTRUCTIONS=1: the instructions per frame under callgrind with llvmpipe drawing in the calling thread
#      (LP_NUM_THREADS=0), from two runs of different lengths. They do not depend on the machine's load.
# The older build's render_fixture is built from BASE_REV (default a0cc479, the commit before the start-up and
# frame-cost work) in a temporary worktree, with this tree's render_fixture.cpp copied in; BASE_FIXTURE=path uses
# one built before. Both read the textures from this build's program, so only the drawing code differs.
# Usage: bench/window/fixture_cost.sh [BASE_REV]   (ROUNDS=7 FRAMES=300 INSTRUCTIONS=0 BUILD=build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
BASE_REV=${1:-a0cc479}
ROUNDS=${ROUNDS:-7}
FRAMES=${FRAMES:-300}
INSTRUCTIONS=${INSTRUCTIONS:-0}
BUILD=$(realpath "${BUILD:-$root/build}")
ours=$BUILD/tools/render_fixture/render_fixture
program=$BUILD/cubelune
work=$(mktemp -d)
cleanup() {
  git -C "$root" worktree remove --force "$work/base-src" > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
export SDL_VIDEODRIVER=offscreen
cmake --build "$BUILD" --target render_fixture cubelune > /dev/null

base=${BASE_FIXTURE:-}
if [ -z "$base" ]; then
  echo "building render_fixture at $BASE_REV ..." >&2
  git -C "$root" worktree add --detach "$work/base-src" "$BASE_REV" > /dev/null 2>&1
  rm -rf "$work/base-src/tools/render_fixture"
  cp -r "$root/tools/render_fixture" "$work/base-src/tools/"
  launcher=()
  command -v ccache > /dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$work/base-src" -B "$work/base-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUBELUNE_BUILD_TESTS=OFF \
    -DCUBELUNE_BUILD_BENCH=OFF "${launcher[@]}" > /dev/null
  cmake --build "$work/base-build" --target render_fixture -j"$(nproc)" > /dev/null
  base=$work/base-build/tools/render_fixture/render_fixture
fi
echo "## Pictures (640 x 480): pixels that differ, ours against $BASE_REV"
mkdir -p "$work/pictures/ours" "$work/pictures/base"
"$ours" "$program" "$work/pictures/ours" > /dev/null 2>&1
"$base" "$program" "$work/pictures/base" > /dev/null 2>&1
arenas=$(cd "$work/pictures/ours" && ls -- *.ppm | sed 's/\.ppm$//')
for a in $arenas; do
  echo "$a $(compare -metric AE "$work/pictures/ours/$a.ppm" "$work/pictures/base/$a.ppm" null: 2>&1 || true)"
done

# timed BINARY LABEL: one run of every arena, as "LABEL arena cpu wall" lines.
timed() {
  "$1" "$program" --time "$FRAMES" 2> /dev/null |
    sed -n "s/^timed \([a-z]*\) cpu_ms_per_frame=\([0-9.]*\) wall_ms_per_frame=\([0-9.]*\)/$2 \1 \2 \3/p"
}
for round in $(seq 1 "$ROUNDS"); do
  if [ $((round % 2)) -eq 1 ]; then timed "$ours" ours; timed "$base" base; else timed "$base" base; timed "$ours" ours; fi
done > "$work/times"

echo
echo "## CPU per frame at 1280 x 720 (ms, $ROUNDS interleaved runs of $FRAMES frames; median, smallest)"
python3 - "$work/times" <<'PY'
import collections, statistics, sys
runs = collections.defaultdict(list)
for line in open(sys.argv[1]):
    label, arena, cpu, wall = line.split()
    runs[(label, arena)].append(float(cpu))
print("| arena | ours | base | ours / base (median) | ours / base (smallest) |")
print("|---|---|---|---|---|")
for arena in dict.fromkeys(a for _, a in runs):
    o, b = runs[("ours", arena)], runs[("base", arena)]
    mo, mb = statistics.median(o), statistics.median(b)
    print(f"| {arena} | {mo:.2f} ({min(o):.2f}) | {mb:.2f} ({min(b):.2f}) | {mo / mb:.2f} | {min(o) / min(b):.2f} |")
PY

if [ "$INSTRUCTIONS" = 1 ]; then
  echo
  echo "## Instructions per frame (millions, callgrind, llvmpipe in the calling thread)"
  echo "| arena | ours | base | ours / base |"
  echo "|---|---|---|---|"
  # count BINARY ARENA FRAMES: the program's instructions.
  count() {
    rm -f "$work/cg.out"
    LP_NUM_THREADS=0 valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$1" "$program" --time "$3" "$2" \
      > "$work/cg.log" 2>&1 || { echo "callgrind run of $1 ($2, $3 frames) failed, see the end of:" >&2; tail -5 "$work/cg.log" >&2; exit 1; }
    grep -q "^timed $2 " "$work/cg.log" || { echo "callgrind run of $1 ($2) did not finish its frames" >&2; exit 1; }
    sed -n 's/^summary: //p' "$work/cg.out"
  }
  for a in $arenas; do
    line="| $a"
    per=()
    for bin in "$ours" "$base"; do
      short=$(count "$bin" "$a" 5)
      long=$(count "$bin" "$a" 25)
      per+=("$(( (long - short) / 20 ))")
      line="$line | $(awk -v n="${per[-1]}" 'BEGIN { printf "%.1f", n / 1e6 }')"
    done
    echo "$line | $(awk -v o="${per[0]}" -v b="${per[1]}" 'BEGIN { printf "%.2f", o / b }') |"
  done
fi
