#!/usr/bin/env bash
# What the sky, the effects and billboards, the blob and the motion-blur trail cost: the busy Tri-Stackrun demo
# (1280 x 720, hog CPU, Xvfb with llvmpipe) in several option sets, run interleaved so that every set sees the same
# machine, ROUNDS times (default 3). Per run: the median of the caption's frames per second over 20 s after a 10 s
# warm-up, and the CPU time of the whole process (llvmpipe's threads included) per drawn frame in that window.
# The CPU time per frame changes little when other programs load the machine, the frame rate a lot: on a shared
# machine compare the CPU column and the ratios.
# Usage: bench/window/effects_cost.sh GAME [BASELINE_GAME]   (a baseline build runs as the set "baseline")
# SETS="name|game|option=value ...;name|game|..." replaces the option sets (keep one named "off" for the ratios).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
GAME=$(realpath "$1")
BASE=${2:+$(realpath "$2")}
ROUNDS=${ROUNDS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$GAME" "$work/game"
# The options files come from the simulator beside the game (the defaults, with no first-start dialog).
cp "$(dirname "$GAME")/tools/sim/cubelune-sim" "$work/cubelune-sim"
[ -n "$BASE" ] && cp "$BASE" "$work/baseline"
export ALSOFT_DRIVERS=null

sets=("on|game|" "off|game|showSky=0 specialEffects=0 billboards=0" "blob1|game|reflections=1"
      "blob2|game|reflections=2" "trail|game|motionBlur=1")
[ -n "${SETS:-}" ] && IFS=';' read -r -a sets <<< "$SETS"
[ -n "$BASE" ] && sets=("baseline|baseline|" "${sets[@]}")

cat > "$work/inner.sh" <<'INNER'
set -euo pipefail
work=$1; bin=$2; here=$3; shift 3
dir=$(mktemp -d -p "$work"); cd "$dir"; cp "$work/$bin" ./cubelune
"$work/cubelune-sim" --save-options cubelune.dat > /dev/null
python3 "$here/set_options.py" cubelune.dat tri hogCpu=1 windowWidth=1280 windowHeight=720 showFrameRate=1 "$@"
./cubelune > out.txt 2> err.txt & pid=$!
W=$(timeout 60 xdotool search --sync --pid $pid | head -1)
sleep 10
read -r -a s0 < <(cut -d' ' -f14,15 /proc/$pid/stat)
fps=()
for _ in $(seq 1 20); do
  fps+=("$(xdotool getwindowname "$W" | sed -n 's/.* fps:\([0-9]*\) .*/\1/p')")
  sleep 1
done
read -r -a s1 < <(cut -d' ' -f14,15 /proc/$pid/stat)
kill -TERM $pid; wait $pid || true
hz=$(getconf CLK_TCK)
frames=0; for f in "${fps[@]}"; do frames=$(( frames + ${f:-0} )); done
median=$(printf '%s\n' "${fps[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
awk -v t=$(( s1[0] + s1[1] - s0[0] - s0[1] )) -v hz=$hz -v n=$frames -v m=$median \
  'BEGIN {printf "%s %.1f\n", m, (n > 0 ? 1000 * t / hz / n : 0)}'
INNER

results="$work/results.txt"
for round in $(seq 1 "$ROUNDS"); do
  for s in "${sets[@]}"; do
    IFS='|' read -r name bin opts <<< "$s"
    # shellcheck disable=SC2086
    r=$(xvfb-run -a -s '-screen 0 1280x720x24 -nolisten tcp -noreset' bash "$work/inner.sh" "$work" "$bin" "$here" $opts | tail -1)
    echo "round $round $name: fps ${r% *}, CPU ${r#* } ms per frame"
    echo "$name $r" >> "$results"
  done
done
echo
median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
ref=$(awk '$1 == "off" {print $3}' "$results" | median)
printf '%-9s %8s %16s %14s\n' set "fps" "CPU ms/frame" "CPU vs off"
for s in "${sets[@]}"; do
  name=${s%%|*}
  f=$(awk -v n="$name" '$1 == n {print $2}' "$results" | median)
  c=$(awk -v n="$name" '$1 == n {print $3}' "$results" | median)
  printf '%-9s %8s %16s %14s\n' "$name" "$f" "$c" "$(awk -v c="$c" -v r="$ref" 'BEGIN {printf "%.2f", c / r}')"
done
echo "(medians of $ROUNDS interleaved runs; load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
