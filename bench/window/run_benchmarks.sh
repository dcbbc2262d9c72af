#!/usr/bin/env bash
# Benchmarks of the windowed game under Xvfb with Mesa's llvmpipe (what CI machines and this one have):
#   fps      frames per second at 1280 x 720 with "hog CPU" on, the computer playing a Tri-Stackrun demo
#            (three players on the 20-column arena), read from the window caption once a second
#   startup  milliseconds from exec to the first frame that shows the arena (the game logs its wall clock then)
#   memory   resident memory (VmRSS) after 30 s of the demo
#   cpu      CPU use of the whole process (render threads included) at the start menu with "hog CPU" off
# Every measurement runs RUNS times (default 3) and the medians are printed at the end.
# Usage: bench/window/run_benchmarks.sh [path to cubelune] ; RUNS=5 for more runs; KINDS="fps" for some of them.
# FPS_OPTIONS="showSky=0 specialEffects=0" sets further options for the fps runs (the defaults have the sky, the
# effects and the billboards on; reflections=1 adds the blob, motionBlur=1 the trail).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
GAME=$(realpath "${1:-$here/../../build/cubelune}")
RUNS=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$GAME" "$work/cubelune"
cp "$(dirname "$GAME")/tools/sim/cubelune-sim" "$work/cubelune-sim"
export ALSOFT_DRIVERS=null

median() { sort -n | awk '{a[NR]=$1} END {if (NR == 0) print "n/a"; else if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

cat > "$work/inner.sh" <<'INNER'
set -euo pipefail
work=$1; kind=$2; here=$3
cd "$work"
rm -f cubelune.dat
# A fresh options file (the defaults, written by the simulator: no first-start dialog) with this benchmark's settings.
./cubelune-sim --save-options cubelune.dat > /dev/null
case $kind in
  fps)        python3 "$here/set_options.py" cubelune.dat tri hogCpu=1 windowWidth=1280 windowHeight=720 showFrameRate=1 \
                $FPS_OPTIONS ;;
  memory)     python3 "$here/set_options.py" cubelune.dat tri hogCpu=1 windowWidth=1280 windowHeight=720 ;;
  startup)    python3 "$here/set_options.py" cubelune.dat hogCpu=1 windowWidth=1280 windowHeight=720 ;;
  cpu)        python3 "$here/set_options.py" cubelune.dat hogCpu=0 windowWidth=1280 windowHeight=720 ;;
esac
t0=$(date +%s%3N)
./cubelune > out.txt 2> err.txt & pid=$!
W=$(timeout 30 xdotool search --sync --pid $pid | head -1)
case $kind in
  fps)
    sleep 10
    for _ in $(seq 1 20); do
      xdotool getwindowname "$W" | sed -n 's/.* fps:\([0-9]*\) .*/\1/p'
      sleep 1
    done | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
    ;;
  startup)
    for _ in $(seq 1 100); do grep -q "first frame with the arena at" out.txt && break; sleep 0.1; done
    t1=$(sed -n 's/.*first frame with the arena at \([0-9]*\) .*/\1/p' out.txt)
    echo $(( t1 - t0 ))
    ;;
  memory)
    sleep 30
    awk '/VmRSS/ {printf "%.1f\n", $2 / 1024}' /proc/$pid/status
    ;;
  cpu)
    sleep 5
    read -r -a s0 < <(cut -d' ' -f14,15 /proc/$pid/stat); c0=$(date +%s%3N)
    sleep 10
    read -r -a s1 < <(cut -d' ' -f14,15 /proc/$pid/stat); c1=$(date +%s%3N)
    hz=$(getconf CLK_TCK)
    awk -v t=$(( s1[0] + s1[1] - s0[0] - s0[1] )) -v hz=$hz -v ms=$(( c1 - c0 )) 'BEGIN {printf "%.1f\n", 100 * t / hz / (ms / 1000)}'
    ;;
esac
kill -TERM $pid; wait $pid || true
INNER

declare -A results
export FPS_OPTIONS=${FPS_OPTIONS:-}
for kind in ${KINDS:-startup fps memory cpu}; do
  vals=()
  for run in $(seq 1 "$RUNS"); do
    v=$(xvfb-run -a -s '-screen 0 1280x720x24 -nolisten tcp -noreset' bash "$work/inner.sh" "$work" "$kind" "$here" | tail -1)
    echo "$kind run $run: $v"
    vals+=("$v")
  done
  results[$kind]=$(printf '%s\n' "${vals[@]}" | median)
done
echo
echo "median startup to first arena frame: ${results[startup]:-n/a} ms (goal <= 150)"
echo "median frames per second (Tri demo, 1280x720, hog CPU): ${results[fps]:-n/a} (goal >= 60)"
echo "median resident memory after 30 s: ${results[memory]:-n/a} MiB (goal <= 110)"
echo "median CPU at the start menu, hog CPU off: ${results[cpu]:-n/a} % of one core (goal <= 15)"
