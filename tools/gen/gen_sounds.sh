#!/usr/bin/env bash
# Synthesises the 24 sound effects with sox (the five voices spoken by espeak-ng) and writes data/sounds.xml.
#   Usage: gen_sounds.sh DATA_DIR
# Every effect is 22050 Hz, mono, 16-bit PCM, and normalised to a peak below full scale so that nothing clips;
# the quiet ones (ticks heard on every move) are normalised lower than the events that should stand out.
set -euo pipefail

data="$1"
out="$data/wav"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

fmt=(-r 22050 -c 1 -b 16)
# -R (repeatable noise) and --no-dither keep the results byte-for-byte reproducible.
sx() { sox -R --no-dither -q "$@"; }

# tone FILE WAVE FREQ[-FREQ2] SECONDS DECAY: one note with a 4 ms attack and a logarithmic decay over DECAY
# seconds (which gives the quick-then-slow fall of a struck or plucked sound).
tone() {
  local f="$1" wave="$2" freq="$3" dur="$4" decay="$5"
  sx -n "${fmt[@]}" "$tmp/$f" synth "$dur" "$wave" "$freq" fade l 0.004 "$dur" "$decay"
}

# bell FILE FREQ SECONDS: a soft bell: fundamental, a slightly sharp octave and a quiet twelfth.
bell() {
  local f="$1" freq="$2" dur="$3"
  local f2 f3
  f2=$(awk "BEGIN{print $freq*2.005}")
  f3=$(awk "BEGIN{print $freq*3.01}")
  tone "$f.1.wav" sine "$freq" "$dur" "$dur"
  tone "$f.2.wav" sine "$f2" "$dur" "$(awk "BEGIN{print $dur*0.6}")"
  tone "$f.3.wav" sine "$f3" "$dur" "$(awk "BEGIN{print $dur*0.35}")"
  sx -m -v 0.6 "$tmp/$f.1.wav" -v 0.28 "$tmp/$f.2.wav" -v 0.12 "$tmp/$f.3.wav" "$tmp/$f"
}

# delay IN OUT SECONDS: IN shifted later by SECONDS of silence.
delay() { sx "$tmp/$1" "$tmp/$2" pad "$3" 0; }

# finish IN NAME PEAK_DB [effects...]: final effects, normalised to PEAK_DB dBFS, written as data/wav/NAME.
finish() {
  local in="$1" name="$2" peak="$3"
  shift 3
  # Headroom first (sox effects work in fixed point and would clip), room for reverb tails at the end, then the
  # trailing silence is cut again.
  sx "$tmp/$in" -r 22050 -c 1 -e floating-point -b 32 "$tmp/fin_$name" gain -8 pad 0 0.4 "$@" \
    reverse silence 1 0.005 0.05% reverse
  sx "$tmp/fin_$name" "${fmt[@]}" "$out/$name" fade 0 -0 0.01 gain -n "$peak"
}

# --- moving and turning: short, soft, heard often -------------------------------------------------------------
tone mv1.wav sine 1500-1100 0.045 0.04
tone mv2.wav triangle 750 0.045 0.03
sx -m -v 0.7 "$tmp/mv1.wav" -v 0.3 "$tmp/mv2.wav" "$tmp/mv.wav"
finish mv.wav move.wav -6 lowpass 5000

tone cm1.wav square 190-150 0.10 0.09
tone cm2.wav sine 95 0.10 0.09
sx -m -v 0.4 "$tmp/cm1.wav" -v 0.6 "$tmp/cm2.wav" "$tmp/cm.wav"
finish cm.wav cantmove.wav -5 lowpass 1200

tone rt1.wav sine 700-1500 0.09 0.08
sx -n "${fmt[@]}" "$tmp/rt2.wav" synth 0.09 pinknoise fade q 0.02 0.09 0.06
sx -m -v 0.7 "$tmp/rt1.wav" -v 0.15 "$tmp/rt2.wav" "$tmp/rt.wav"
finish rt.wav rotate.wav -6 bandpass 1400 1.5q

# --- locking and landing: wooden knocks and thumps ------------------------------------------------------------
tone lk1.wav sine 330-260 0.14 0.13
tone lk2.wav sine 880 0.05 0.05
sx -n "${fmt[@]}" "$tmp/lk3.wav" synth 0.03 whitenoise fade l 0 0.03 0.03
sx -m -v 0.6 "$tmp/lk1.wav" -v 0.2 "$tmp/lk2.wav" -v 0.25 "$tmp/lk3.wav" "$tmp/lk.wav"
finish lk.wav lock.wav -3 lowpass 3000

thump() {  # thump FILE SECONDS LOWFREQ NOISE_CUTOFF
  tone "$1.s.wav" sine "$(($3 * 2))-$3" "$2" "$2"
  sx -n "${fmt[@]}" "$tmp/$1.n.wav" synth "$2" brownnoise fade l 0 "$2" "$2" lowpass "$4"
  sx -m -v 0.75 "$tmp/$1.s.wav" -v 0.35 "$tmp/$1.n.wav" "$tmp/$1"
}
thump d1.wav 0.16 70 900
finish d1.wav drop1.wav -3
thump d2a.wav 0.22 60 700
thump d2b.wav 0.18 85 1000
delay d2b.wav d2c.wav 0.04
sx -m "$tmp/d2a.wav" "$tmp/d2c.wav" "$tmp/d2.wav"
finish d2.wav drop2.wav -2
thump d3a.wav 0.45 45 500
thump d3b.wav 0.25 80 900
delay d3b.wav d3c.wav 0.05
sx -n "${fmt[@]}" "$tmp/d3n.wav" synth 0.5 brownnoise fade l 0.01 0.5 0.48 lowpass 300
sx -m -v 0.5 "$tmp/d3a.wav" -v 0.3 "$tmp/d3c.wav" -v 0.3 "$tmp/d3n.wav" "$tmp/d3.wav"
finish d3.wav drop3.wav -1 reverb 30 50 40

# --- clearing: bright chimes, one more note for every row -----------------------------------------------------
C6=1046.50; E6=1318.51; G6=1567.98; C7=2093.00; E7=2637.02; G5=783.99
bell l1.wav $C6 0.7
finish l1.wav lines1.wav -2 reverb 25 50 50
bell l2a.wav $C6 0.7
bell l2b.wav $E6 0.7
delay l2b.wav l2c.wav 0.09
sx -m "$tmp/l2a.wav" "$tmp/l2c.wav" "$tmp/l2.wav"
finish l2.wav lines2.wav -2 reverb 30 50 55
bell l3a.wav $C6 0.8
bell l3b.wav $E6 0.8
bell l3c.wav $G6 0.8
delay l3b.wav l3d.wav 0.08
delay l3c.wav l3e.wav 0.16
sx -m "$tmp/l3a.wav" "$tmp/l3d.wav" "$tmp/l3e.wav" "$tmp/l3.wav"
finish l3.wav lines3.wav -1.5 reverb 35 50 60
bell l4a.wav $C6 1.0
bell l4b.wav $E6 1.0
bell l4c.wav $G6 1.0
bell l4d.wav $C7 1.2
bell l4e.wav $E7 0.8
delay l4b.wav l4B.wav 0.07
delay l4c.wav l4C.wav 0.14
delay l4d.wav l4D.wav 0.21
delay l4e.wav l4E.wav 0.30
sx -n "${fmt[@]}" "$tmp/l4s.wav" synth 0.9 whitenoise gain -6 fade q 0.2 0.9 0.7 highpass 6000 tremolo 18 80
delay l4s.wav l4S.wav 0.2
sx -m -v 0.3 "$tmp/l4a.wav" -v 0.3 "$tmp/l4B.wav" -v 0.3 "$tmp/l4C.wav" -v 0.35 "$tmp/l4D.wav" \
  -v 0.2 "$tmp/l4E.wav" -v 0.05 "$tmp/l4S.wav" "$tmp/l4.wav"
finish l4.wav lines4.wav -1 reverb 45 50 70

# Colour line: a shimmering upward sweep.
tone cd1.wav sine 500-1600 0.55 0.3
tone cd2.wav sine 752-2400 0.55 0.3
sx -m -v 0.6 "$tmp/cd1.wav" -v 0.4 "$tmp/cd2.wav" "$tmp/cd.wav"
finish cd.wav colordel.wav -2 chorus 0.6 0.8 40 0.4 0.3 2 -t tremolo 14 40 reverb 30 50 50

# Points: a bright two-note blip, short enough to repeat for every piece of a combo.
tone pt1.wav square 987.77 0.05 0.05
tone pt2.wav square 1318.51 0.09 0.09
sx "$tmp/pt1.wav" "$tmp/pt2.wav" "$tmp/pt.wav"
finish pt.wav points.wav -4 lowpass 4000

# Flash bulb: a rising whine and a soft pop.
tone fb1.wav sine 2500-6000 0.12 0.1
sx -n "${fmt[@]}" "$tmp/fb2.wav" synth 0.2 whitenoise fade l 0 0.2 0.19 bandpass 2500 1q
delay fb2.wav fb3.wav 0.08
sx -m -v 0.25 "$tmp/fb1.wav" -v 0.75 "$tmp/fb3.wav" "$tmp/fb.wav"
finish fb.wav flashbulb.wav -4 reverb 20 50 30

# Bleep (nothing plays it; a plain friendly beep).
tone bl.wav sine 880 0.12 0.1
finish bl.wav bleep.wav -6

# Game over: a slow descending wobble, then two low notes.
go=()
i=0
for n in 659.26 622.25 587.33 554.37 523.25 493.88 466.16 440.00; do
  tone "go$i.wav" triangle "$n" 0.16 0.15
  go+=("$tmp/go$i.wav")
  i=$((i + 1))
done
tone goA.wav triangle 220 0.22 0.2
tone goB.wav triangle 164.81 0.6 0.6
sx "${go[@]}" "$tmp/goA.wav" "$tmp/goB.wav" "$tmp/go.wav"
finish go.wav game_over_pacman.wav -2 tremolo 9 35 lowpass 3000 reverb 30 50 50

# --- voices ----------------------------------------------------------------------------------------------------
voice() {  # voice NAME PITCH SPEED TEXT
  espeak-ng -v en-us+announcer -p "$2" -s "$3" -w "$tmp/v_$1" "$4"
  sx "$tmp/v_$1" "$tmp/v2_$1" silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse
  finish "v2_$1" "$1" -1.5 highpass 90 bass -4 treble 3 reverb 30 50 45 pad 0 0.15
}
voice gameover_voice1.wav 30 130 "Game over"
voice voice_well_done.wav 45 150 "Well done!"
voice voice_impressive.wav 45 145 "Impressive!"
voice voice_excellent.wav 45 145 "Excellent!"
voice voice_outstanding.wav 45 140 "Outstanding!"

# --- menus: quiet ticks and a friendly confirm ----------------------------------------------------------------
tone mo.wav sine 2200 0.035 0.03
finish mo.wav menu_mouseover.wav -9
tone me1.wav triangle 659.26 0.07 0.06
tone me2.wav triangle 987.77 0.16 0.15
sx "$tmp/me1.wav" "$tmp/me2.wav" "$tmp/me.wav"
finish me.wav menu_enter.wav -4 reverb 20 50 30
tone mk.wav sine 1650 0.03 0.025
finish mk.wav menu_keypress.wav -9

# --- the list of the effects, in the game's order ------------------------------------------------------------
names=(move cantmove lock rotate drop1 drop2 drop3 lines1 lines2 lines3 lines4 colordel points flashbulb bleep
       game_over_pacman gameover_voice1 voice_well_done voice_impressive voice_excellent voice_outstanding
       menu_mouseover menu_enter menu_keypress)
descs=("piece moved" "move blocked" "piece locked" "piece turned" "one piece landed" "a few pieces landed"
       "many pieces landed" "one row cleared" "two rows cleared" "three rows or a silver square"
       "four rows or a golden square" "colour line cleared" "points scored" "piece blown up at game over" "bleep"
       "game over" "voice: game over" "voice: well done" "voice: impressive" "voice: excellent"
       "voice: outstanding" "menu item highlighted" "menu item chosen" "menu selection moved")
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<files>'
  for i in "${!names[@]}"; do
    echo "  <file fname=\"wav/${names[$i]}.wav\" description=\"${descs[$i]}\" />"
  done
  echo '</files>'
} >"$data/sounds.xml"
