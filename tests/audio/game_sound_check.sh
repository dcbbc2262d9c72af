#!/usr/bin/env bash
# Plays the real game as a new user would (fresh folder with the default options, seeded by the simulator so that
# the first-start dialog does not stop it) under Xvfb, with OpenAL Soft's wave backend recording everything it
# plays, then measures the recording: the music from
# its start, and the sounds of a played game (menu, move, rotate, drop, lock, lines) by cross-correlation with
# each effect's WAV. Run by hand: tests/audio/game_sound_check.sh BUILD_DIR [seconds of play] [seconds at the menu]
# (behind the start menu the computer player plays, with its sounds). The recording and log are left in
# KEEP_DIR when it is set.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?build directory}" && pwd)
play_seconds=${2:-25}
menu_seconds=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$build/cubelune" "$work/cubelune"
"$build/tools/sim/cubelune-sim" --save-options "$work/cubelune.dat" > /dev/null
printf '[general]\ndrivers = wave\nsample-type = int16\nchannels = stereo\nfrequency = 44100\n[wave]\nfile = %s\n' \
  "$work/game.wav" > "$work/alsoft.conf"

cd "$work"
# The launcher entry the game refreshes at start goes into the scratch folder, not the home of whoever runs tests.
export XDG_DATA_HOME="$work/xdg-data"
ALSOFT_CONF="$work/alsoft.conf" ALSOFT_DRIVERS=wave SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s '-screen 0 1280x720x24 -nolisten tcp -noreset' bash -c '
    ./cubelune > game.log 2>&1 &
    pid=$!
    win=$(xdotool search --sync --pid $pid | head -1)
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    sleep '"$menu_seconds"'
    k() { xdotool key --window "$win" --delay 120 "$@"; sleep 0.4; }
    # Start menu: Down and Up (key presses), then Return on the first entry starts a game.
    k Down; k Up; k Return
    sleep 1
    end=$((SECONDS + '"$play_seconds"'))
    while [ $SECONDS -lt $end ]; do
      k Left; k Left; k Up; k Right; k space
      sleep 1.2
    done
    kill -TERM $pid
    wait $pid || true
  '

echo "--- log (audio lines)"
grep -a -E "audio|openAl|openal|music|Audio|seffects|wav error|EAX" game.log | head -20 || true
echo "--- recording"
sox game.wav -n stat 2>&1 | grep -E "Length|RMS     amplitude|Maximum amplitude" || true

music=$(sed -n 's/.*fname="\([^"]*\)".*/\1/p' "$root/music/music.xml" | head -1)
sox "$root/music/$music" -r 22050 -c 1 "$work/music.wav"
args=()
for e in menu_keypress menu_enter menu_mouseover move cantmove rotate drop1 drop2 drop3 lock lines1 lines2 points; do
  args+=("$root/data/wav/$e.wav")
done
echo "--- sounds (music found and subtracted first; a match of 1.000 is the effect's exact waveform)"
"$build/tests/audio/audio_sound_presence" game.wav --music "$work/music.wav" --threshold 0.6 "${args[@]}"
if [ -n "${KEEP_DIR:-}" ]; then cp game.wav game.log "$KEEP_DIR"/; fi
