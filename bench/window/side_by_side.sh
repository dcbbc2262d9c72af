#!/usr/bin/env bash
# Our game beside blockout2 (a 3D falling-block game from Debian's packages) and, optionally, beside another build
# of ours ("base", for example the commit before a change), paired and interleaved: in every pair each program runs
# each measure once, alone in its own Xvfb 1280 x 720 (llvmpipe), and the order of the programs alternates from
# pair to pair. At the end the medians and the ratios are printed.
#
# Measures (MEASURES, default all four):
#   startup  exec to the first frame: ours, the first frame that shows the arena (the game logs its wall clock);
#            the peer, its first buffer swap (swap_log.so, preloaded, logs it)
#   menu     CPU of the whole process (render threads included) from 5 s to 15 s at the start menu, ours with
#            hog CPU off; frames per second there
#   play     a busy game: ours, the computer playing the Tri-Stackrun demo behind the start menu, hog CPU on,
#            1280 x 720 and 800 x 600 (play800); the peer, its "Demo" at its 800 x 600. From 10 s to 30 s: frames
#            per second and CPU time per drawn frame; after 30 s the memory (mem_by_mapping.py): the two figures
#            the memory is judged by, (a) the anonymous memory (heaps and stacks) and (b) the resident memory at
#            800 x 600, each for both programs with the ratio and the gate's verdict at the end, and for
#            information the memory the program controls (resident less the file-backed GL libraries). Our builds play with the
#            sky, the effects and the billboards off, which an older build does not have; its demo still plays by
#            its own rules under its own menus, so "ours / base" in play compares two different scenes (for the
#            same pictures, see fixture_cost.sh). playfx is our Tri demo at 1280 x 720 with the default sky and
#            effects on.
#
# Usage: bench/window/side_by_side.sh [our cubelune [base cubelune]]
#   PAIRS=7 (at least seven for the published numbers), MEASURES="startup menu play"
#   AUDIO=machine (default): every program finds the machine's sound devices as they are, so that all of them play
#            sound or none does (on a machine without a sound card the peer says "No sound will be played" and ours
#            runs without sound too); AUDIO=null: ours mixes into OpenAL's null device (a mixing thread and OpenAL's
#            8 MiB context) whatever the peer finds. The "with a sound device" row tells which case was measured.
# The peer runs inside `unshare -n` (it has online features) with its own HOME; it is installed when missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
OURS=$(realpath "${1:-$here/../../build/cubelune}")
BASE=${2:+$(realpath "$2")}
PAIRS=${PAIRS:-7}
MEASURES=${MEASURES:-startup menu play}
PEER=/usr/games/blockout2
work=$(mktemp -d)
trap 'cp "$work/errors" "${ERRORS:-/dev/null}" 2> /dev/null || true; rm -rf "$work"' EXIT
AUDIO=${AUDIO:-machine}
if [ "$AUDIO" = null ]; then export ALSOFT_DRIVERS=null; else unset ALSOFT_DRIVERS; fi

if [ ! -x "$PEER" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends blockout2 > /dev/null
fi
cc -shared -fPIC -O2 -o "$work/swap_log.so" "$here/swap_log.c" -ldl

programs=(ours peer)
# Our options files: the defaults written by the simulator beside our build (no first-start dialog), then edited.
SIM=$(dirname "$OURS")/tools/sim/cubelune-sim
mkdir -p "$work/ours" "$work/peer/home"
cp "$OURS" "$work/ours/cubelune"
if [ -n "$BASE" ]; then
  programs=(ours base peer)
  mkdir -p "$work/base"
  cp "$BASE" "$work/base/cubelune"
fi

# One run of one program for one measure, inside its own X server. Prints "name=value" pairs, or "fail".
cat > "$work/inner.sh" <<'INNER'
set -euo pipefail
work=$1 prog=$2 kind=$3 here=$4
export BENCH_SWAP_FILE=$work/$prog/swaps
rm -f "$BENCH_SWAP_FILE"
cd "$work/$prog"
slot() { local v; v=$(od -An -tu8 -j"$1" -N8 "$BENCH_SWAP_FILE" 2> /dev/null | tr -d ' ') || true; echo "${v:-0}"; }
swaps() { slot 8; }
first_swap() { slot 0; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
if [ "$prog" = peer ]; then
  t0=$(date +%s%3N)
  HOME=$work/peer/home LD_PRELOAD=$work/swap_log.so unshare -n /usr/games/blockout2 > out.txt 2>&1 & pid=$!
else
  rm -f cubelune.dat
  cp "cubelune.dat.$kind" cubelune.dat
  t0=$(date +%s%3N)
  LD_PRELOAD=$work/swap_log.so ./cubelune > out.txt 2> err.txt & pid=$!
fi
stop() { kill -TERM $pid 2> /dev/null || true; for _ in $(seq 1 30); do kill -0 $pid 2> /dev/null || break; sleep 0.1; done; kill -KILL $pid 2> /dev/null || true; wait $pid 2> /dev/null || true; }
trap stop EXIT
W=$(timeout 30 xdotool search --sync --pid $pid 2> /dev/null | head -1) || true
[ -n "$W" ] || { echo fail; exit 0; }
for _ in $(seq 1 300); do [ "$(swaps)" -gt 0 ] 2> /dev/null && break; sleep 0.05; done
hz=$(getconf CLK_TCK)
# CPU % and frames per second over $2 seconds, starting $1 seconds after the window appeared.
window_rates() {
  local c0 c1 s0 s1 m0 m1
  sleep "$1"; c0=$(cpu_ticks $pid); s0=$(swaps); m0=$(date +%s%3N)
  sleep "$2"; c1=$(cpu_ticks $pid); s1=$(swaps); m1=$(date +%s%3N)
  awk -v c=$((c1 - c0)) -v f=$((s1 - s0)) -v ms=$((m1 - m0)) -v hz=$hz 'BEGIN {
    cpu_ms = 1000 * c / hz
    printf "cpu=%.1f fps=%.1f cpu_per_frame=%.2f", 100 * cpu_ms / ms, 1000 * f / ms, (f > 0 ? cpu_ms / f : 0) }'
}
case $kind in
  startup)
    if [ "$prog" = peer ]; then
      echo "first_frame=$(( $(first_swap) - t0 ))"
    else
      for _ in $(seq 1 200); do grep -q "first frame with the arena at" out.txt && break; sleep 0.05; done
      t1=$(sed -n 's/.*first frame with the arena at \([0-9]*\) .*/\1/p' out.txt)
      [ -n "$t1" ] || { echo fail; exit 0; }
      echo "first_frame=$(( t1 - t0 )) first_swap=$(( $(first_swap) - t0 ))"
    fi
    ;;
  menu) window_rates 5 10; echo ;;
  play | play800 | playfx)
    if [ "$prog" = peer ]; then
      # Its main menu: "Demo" is the seventh entry.
      # Without a window manager the keyboard follows the pointer: keys go to the window under it.
      sleep 2
      xdotool mousemove 400 300 2> /dev/null || true
      for _ in 1 2 3 4 5 6; do xdotool key Down 2> /dev/null || true; sleep 0.2; done
      xdotool key Return 2> /dev/null || true
    fi
    rates=$(window_rates 8 20)
    memory=$(python3 "$here/mem_by_mapping.py" $pid --line)
    # Whether the program found a sound device: both say so when they did not. The peer's standard output is
    # buffered into its file, so it is read once the program has ended (and the exit trap has nothing left to stop).
    stop
    trap - EXIT
    if [ "$prog" = peer ]; then silent="No sound will be played" log=out.txt; else silent="no audio device could be opened" log=err.txt; fi
    sound=1
    grep -aq "$silent" "$log" && sound=0
    echo "$rates sound=$sound $memory"
    ;;
esac
INNER

# Fresh options files for our builds, one per measure.
for prog in "${programs[@]}"; do
  [ "$prog" = peer ] && continue
  (
    cd "$work/$prog"
    "$SIM" --save-options base.dat > /dev/null
    for kind in startup menu play play800 playfx; do cp base.dat "cubelune.dat.$kind"; done
    python3 "$here/set_options.py" cubelune.dat.startup hogCpu=1 windowWidth=1280 windowHeight=720
    python3 "$here/set_options.py" cubelune.dat.menu hogCpu=0 windowWidth=1280 windowHeight=720
    python3 "$here/set_options.py" cubelune.dat.play tri hogCpu=1 windowWidth=1280 windowHeight=720 showSky=0 \
      specialEffects=0 billboards=0
    python3 "$here/set_options.py" cubelune.dat.play800 tri hogCpu=1 windowWidth=800 windowHeight=600 showSky=0 \
      specialEffects=0 billboards=0
    python3 "$here/set_options.py" cubelune.dat.playfx tri hogCpu=1 windowWidth=1280 windowHeight=720
  )
done

run_one() {  # prog kind -> appends "prog kind name value" lines to results
  local out
  for _ in 1 2 3; do
    out=$(xvfb-run -a -s '-screen 0 1280x720x24 -nolisten tcp -noreset' bash "$work/inner.sh" "$work" "$1" "$2" "$here" \
          2>> "$work/errors" | tail -1) || out=fail
    [ "$out" != fail ] && [ -n "$out" ] && break
  done
  echo "$1 $2: $out" >&2
  # A run that failed three times counts as missing, not as a number.
  for pair in $out; do [[ $pair == *=* ]] && echo "$1 $2 ${pair%%=*} ${pair#*=}"; done >> "$work/results"
}

# One unmeasured start of each program first, so that no program pays alone for cold file caches.
for prog in "${programs[@]}"; do run_one "$prog" startup; done
: > "$work/results"
for pair in $(seq 1 "$PAIRS"); do
  order=("${programs[@]}")
  if [ $((pair % 2)) -eq 0 ]; then
    order=()
    for ((i = ${#programs[@]} - 1; i >= 0; i--)); do order+=("${programs[$i]}"); done
  fi
  for measure in $MEASURES; do
    for prog in "${order[@]}"; do
      run_one "$prog" "$measure"
      if [ "$measure" = play ] && [ "$prog" != peer ]; then run_one "$prog" play800; fi
      if [ "$measure" = play ] && [ "$prog" = ours ]; then run_one "$prog" playfx; fi
    done
  done
done
cp "$work/results" "${RESULTS:-/dev/null}" 2> /dev/null || true

python3 - "$work/results" <<'SUMMARY'
import statistics
import sys
from collections import defaultdict

values = defaultdict(list)
for line in open(sys.argv[1]):
    prog, kind, name, value = line.split()
    try:
        number = float(value)
    except ValueError:
        continue
    values[(prog, kind, name)].append(number)
med = {k: statistics.median(v) for k, v in values.items()}
progs = [p for p in ("ours", "base", "peer") if any(k[0] == p for k in med)]

def get(prog, kind, name):
    return med.get((prog, kind, name))

rows = [
    ("exec to the first frame (ms)", "startup", "first_frame", "startup", "first_frame"),
    ("CPU at the start menu (% of a core)", "menu", "cpu", "menu", "cpu"),
    ("frames per second at the start menu", "menu", "fps", "menu", "fps"),
    ("CPU per drawn frame in play (ms)", "play", "cpu_per_frame", "play", "cpu_per_frame"),
    ("CPU per drawn frame in play at 800 x 600 (ms)", "play800", "cpu_per_frame", "play", "cpu_per_frame"),
    ("frames per second in play", "play", "fps", "play", "fps"),
    ("frames per second in play at 800 x 600", "play800", "fps", "play", "fps"),
    ("frames per second in play, sky and effects on", "playfx", "fps", "play", "fps"),
    ("CPU per drawn frame in play, sky and effects on (ms)", "playfx", "cpu_per_frame", "play", "cpu_per_frame"),
    ("(a) anonymous memory, heaps and stacks (MiB)", "play", "anon", "play", "anon"),
    ("(a) anonymous memory at 800 x 600 (MiB)", "play800", "anon", "play", "anon"),
    ("(b) resident memory after 30 s at 800 x 600 (MiB)", "play800", "rss", "play", "rss"),
    ("resident memory after 30 s (MiB)", "play", "rss", "play", "rss"),
    ("memory the program controls (MiB)", "play", "controlled", "play", "controlled"),
    ("memory the program controls at 800 x 600 (MiB)", "play800", "controlled", "play", "controlled"),
    ("  of it OpenAL's library", "play", "openal", "play", "openal"),
    ("file-backed LLVM (MiB)", "play", "llvm", "play", "llvm"),
    ("file-backed Mesa and GL (MiB)", "play", "mesa", "play", "mesa"),
    ("with a sound device (1 yes, 0 no)", "play", "sound", "play", "sound"),
]
n = max((len(v) for v in values.values()), default=0)
print(f"\nmedians of up to {n} runs each")
head = "| measure | " + " | ".join(progs) + " | ours / peer |" + (" ours / base |" if "base" in progs else "")
print(head)
print("|---" * (head.count("|") - 1) + "|")
for label, kind, name, peer_kind, peer_name in rows:
    ours = get("ours", kind, name)
    if ours is None:
        continue
    cells = []
    for p in progs:
        v = get(p, peer_kind, peer_name) if p == "peer" else get(p, kind, name)
        cells.append("n/a" if v is None else f"{v:.1f}" if abs(v) >= 10 else f"{v:.2f}")
    peer = get("peer", peer_kind, peer_name)
    ratio = f"{ours / peer:.2f}" if peer else "n/a"
    line = f"| {label} | " + " | ".join(cells) + f" | {ratio} |"
    if "base" in progs:
        base = get("base", kind, name)
        line += f" {ours / base:.2f} |" if base else " n/a |"
    print(line)

# The memory gates: (a) the anonymous memory (what the program's own allocations and the drivers' heaps take) at
# most blockout2's, (b) the resident memory at blockout2's window size at most 1.05 times blockout2's.
for label, kind, name, limit in (("(a) anonymous memory", "play", "anon", 1.0),
                                 ("(b) resident memory at 800 x 600", "play800", "rss", 1.05)):
    ours, peer = get("ours", kind, name), get("peer", "play", name)
    if ours is None or not peer:
        continue
    verdict = "met" if ours / peer <= limit else "NOT met"
    print(f"\nmemory gate {label}: {ours:.1f} against {peer:.1f} MiB, {ours / peer:.2f}x (at most {limit:.2f}x): {verdict}")
SUMMARY
