#!/usr/bin/env bash
# Recording through the real game under Xvfb, once per codec (1 Motion JPEG, 0 uncompressed):
#   1. With output0.avi and output1.avi present, F12 during a game records into output2.avi; ffprobe reads it as one
#      video stream of the window's size at 25 fps whose duration matches the seconds between the two F12 presses
#      within 10 %.
#   2. In a paused game (sky off), a frame of a recording decoded by ffmpeg matches an `import` screenshot of the
#      window: mean difference under 2 per channel uncompressed, under 8 in Motion JPEG.
#   3. F12 twice at once gives a file that ffprobe opens.
# Usage: record_game.sh GAME SIMULATOR SEED_SCRIPT OUTPUT_FOLDER. Exits 77 (skipped) when a tool is missing.
set -uo pipefail
GAME=$1
SIM=$2
SEED=$3
OUT=$4
source "$(dirname "$0")/../e2e/e2e_common.sh"
e2e_require xvfb-run xdotool import ffprobe ffmpeg compare python3
rm -rf "$OUT"
mkdir -p "$OUT"

cat > "$OUT/drive.sh" <<'DRIVE'
source "$E2E_COMMON"
set -uo pipefail
dir=$1
cd "$dir"
# A recording is complete once its RIFF size is filled in (the writer does that last).
completed() {
  for _ in $(seq 1 100); do
    [ "$(od -An -tu4 -j4 -N4 "$1" 2> /dev/null | tr -d ' ')" -gt 0 ] 2> /dev/null && return 0
    sleep 0.1
  done
  return 1
}
now() { date +%s.%N; }

./cubelune > out.txt 2> err.txt &
pid=$!
W=$(timeout 60 xdotool search --sync --pid "$pid" | head -1)
[ -n "$W" ] || fail "no window"
wait_log out.txt "loading bigfont" 60 || fail "the game did not load"
sleep 2
xdotool windowfocus --sync "$W" 2> /dev/null || true

# 1. A game (START NEW GAME, a style, a level), recorded while played.
xdotool key --delay 200 Down Return
sleep 0.5
xdotool key --delay 200 Return
sleep 0.5
xdotool key --delay 200 Return
sleep 1
t0=$(now)
xdotool key F12
for _ in $(seq 1 100); do [ -f output2.avi ] && break; sleep 0.1; done
[ -f output2.avi ] || fail "F12 started no recording into output2.avi"
for _ in 1 2 3 4 5 6; do
  xdotool key --delay 80 Left Up Right space space
  sleep 0.4
done
sleep 0.5
xdotool key F12
t1=$(now)
completed output2.avi || fail "F12 did not complete the recording"
echo "$t0 $t1" > played_seconds.txt

# 2. Paused: the picture stands still.
xdotool key Pause
sleep 1.5
xdotool key F12
sleep 1.5
import -window "$W" paused_shot.png
sleep 1.5
xdotool key F12
completed output3.avi || fail "the paused recording was not completed"

# 3. F12 twice at once: a complete file while the game goes on.
# 30 ms apart: X stamps keys sent at once with one time, and SDL takes such a release and press for key repeat.
xdotool key --delay 30 F12 F12
completed output4.avi || fail "F12 twice left no complete file"

kill -TERM "$pid"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
DRIVE

status=0
for codec in 1 0; do
  dir="$OUT/codec$codec"
  mkdir -p "$dir"
  cp "$GAME" "$dir/cubelune"
  # Sky off (7126), a 640 x 360 window (7152, 7156), the codec (7132).
  python3 "$SEED" "$SIM" "$dir/cubelune.dat" 7126=u8:0 7152=i32:640 7156=i32:360 7132=u8:$codec || exit 1
  echo "not a recording" > "$dir/output0.avi"
  echo "not a recording" > "$dir/output1.avi"
  XDG_DATA_HOME="$dir/xdg-data" e2e_xvfb bash "$OUT/drive.sh" "$dir" ||
    { status=1; tail -c 1500 "$dir/out.txt"; tail -c 800 "$dir/err.txt"; continue; }
  result=$(python3 - "$dir" "$codec" <<'CHECK'
import json, subprocess, sys
d, codec = sys.argv[1], int(sys.argv[2])
def probe(f):
    r = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                        "stream=codec_type,codec_name,width,height,r_frame_rate:format=duration",
                        "-of", "json", f], capture_output=True, text=True)
    return r.returncode, r.stderr, json.loads(r.stdout or "{}")
problems = []
for name in ("output0.avi", "output1.avi"):
    if open(f"{d}/{name}").read() != "not a recording\n":
        problems.append(f"{name} was overwritten")
w, h = map(int, subprocess.run(["identify", "-format", "%w %h", f"{d}/paused_shot.png"],
                               capture_output=True, text=True).stdout.split())
want_codec = "mjpeg" if codec == 1 else "rawvideo"
t0, t1 = map(float, open(f"{d}/played_seconds.txt").read().split())
for name in ("output2.avi", "output3.avi", "output4.avi"):
    rc, err, info = probe(f"{d}/{name}")
    streams = info.get("streams", [])
    if rc != 0 or err.strip():
        problems.append(f"{name}: ffprobe: {err.strip()}")
        continue
    if len(streams) != 1 or streams[0]["codec_type"] != "video":
        problems.append(f"{name}: streams {streams}")
        continue
    s = streams[0]
    if (s["codec_name"], s["width"], s["height"], s["r_frame_rate"]) != (want_codec, w, h, "25/1"):
        problems.append(f"{name}: {s}, window {w}x{h}")
    if name == "output2.avi":
        duration = float(info["format"]["duration"])
        print(f"recorded {duration:.2f} s of {t1 - t0:.2f} s played")
        if abs(duration - (t1 - t0)) > 0.1 * (t1 - t0):
            problems.append(f"duration {duration} s for {t1 - t0:.2f} s of play")
subprocess.run(["ffmpeg", "-v", "error", "-y", "-ss", "1.5", "-i", f"{d}/output3.avi", "-frames:v", "1",
                f"{d}/paused_frame.png"], check=True)
r = subprocess.run(["compare", "-metric", "MAE", f"{d}/paused_frame.png", f"{d}/paused_shot.png", "null:"],
                   capture_output=True, text=True)
mae = float(r.stderr.split("(")[1].split(")")[0]) * 255
limit = 8 if codec == 1 else 2
print(f"paused frame against the screenshot: mean difference {mae:.2f} per channel (limit {limit})")
if mae >= limit:
    problems.append(f"mean difference {mae:.2f}")
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
CHECK
)
  rc=$?
  echo "codec $codec: $result"
  [ $rc -eq 0 ] || status=1
done
[ $status -eq 0 ] && echo "PASS: both codecs"
exit $status
