// A small synthesiser that writes the game's music track "Lunar Drift" as a 44.1 kHz 16-bit stereo WAV
// (gen_music.sh turns it into Ogg Vorbis). Usage: gen_music OUT.wav
//
// 32 bars at 96 beats per minute (80 s) in D major: warm pads, a plucked electric-piano arpeggio, a round bass, a
// soft flute-like melody and light drums, with a stereo echo and a hall reverb. The piece loops without a seam: the
// arrangement is rendered twice in a row and the second pass is written, so its start already carries the echoes
// and reverb tails of its own end; every slow modulation completes whole cycles within one pass.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kBpm = 96.0;
constexpr double kBeat = 60.0 / kBpm;
constexpr double kBar = 4 * kBeat;
constexpr int kBars = 32;
constexpr double kLength = kBars * kBar;  // one pass, seconds
constexpr double kPi = 3.14159265358979323846;

double midiHz(double m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

class Noise {
 public:
  explicit Noise(uint32_t seed) : _s(seed) {}
  float next() {  // uniform in [-1, 1)
    _s ^= _s << 13;
    _s ^= _s >> 17;
    _s ^= _s << 5;
    return float(_s >> 8) / 8388608.0f - 1.0f;
  }

 private:
  uint32_t _s;
};

// Stereo buses, as long as two passes plus room for the last tails.
struct Bus {
  std::vector<float> l, r;
  explicit Bus(size_t n) : l(n, 0), r(n, 0) {}
  void add(size_t i, float v, float pan) {  // pan -1 left .. 1 right, constant power
    if (i >= l.size()) return;
    double a = (pan + 1) * kPi / 4;
    l[i] += v * float(std::cos(a));
    r[i] += v * float(std::sin(a));
  }
};

// Two-pole state-variable filter (Chamberlin), low-pass output.
struct Svf {
  double low = 0, band = 0;
  double process(double in, double cutoff, double q) {
    double f = 2 * std::sin(kPi * std::min(cutoff, kRate / 6.0) / kRate);
    low += f * band;
    double high = in - low - q * band;
    band += f * high;
    return low;
  }
};

// Band-limited sawtooth by the polyBLEP correction.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

struct Saw {
  double phase = 0;
  double next(double hz) {
    double dt = hz / kRate;
    double v = 2 * phase - 1 - polyBlep(phase, dt);
    phase += dt;
    if (phase >= 1) phase -= 1;
    return v;
  }
};

// Slow modulation that completes whole cycles per pass, so the loop point is seamless.
double loopLfo(double t, int cyclesPerPass, double phase = 0) {
  return std::sin(2 * kPi * (cyclesPerPass * std::fmod(t, kLength) / kLength + phase));
}

// ---------------------------------------------------------------------------------------------------------------
// Instruments: each renders one note into a bus from its start time.

void pad(Bus& bus, double start, double dur, int note, float vel) {
  const double attack = 0.7, release = 1.4;
  const size_t n = size_t((dur + release) * kRate), i0 = size_t(start * kRate);
  Saw saws[3];
  const double detune[3] = {-0.09, 0.0, 0.085};
  const float pans[3] = {-0.6f, 0.0f, 0.6f};
  saws[1].phase = 0.33;
  saws[2].phase = 0.71;
  Svf filt[3];
  const double hz = midiHz(note);
  for (size_t k = 0; k < n; ++k) {
    double t = double(k) / kRate, at = start + t;
    double env = t < attack ? std::sin(t / attack * kPi / 2) : 1.0;
    if (t > dur) env *= std::exp(-(t - dur) / (release / 4));
    double cutoff = 700 + 450 * (0.5 + 0.5 * loopLfo(at, 8)) + 0.8 * hz;
    for (int v = 0; v < 3; ++v) {
      double s = filt[v].process(saws[v].next(hz * std::pow(2.0, detune[v] / 12)), cutoff, 1.1);
      bus.add(i0 + k, float(s * env * vel * 0.085), pans[v]);
    }
  }
}

// Electric-piano pluck: two-operator FM with a decaying index.
void pluck(Bus& bus, double start, int note, float vel, float pan) {
  const double hz = midiHz(note), dur = 1.6;
  const size_t n = size_t(dur * kRate), i0 = size_t(start * kRate);
  for (size_t k = 0; k < n; ++k) {
    double t = double(k) / kRate;
    double index = 1.6 * std::exp(-t / 0.12) + 0.25;
    double mod = std::sin(2 * kPi * hz * t) * index;
    double car = std::sin(2 * kPi * hz * t + mod);
    double env = std::min(1.0, t / 0.003) * std::exp(-t / 0.45);
    bus.add(i0 + k, float(car * env * vel * 0.16), pan);
  }
}

// Round bass: sine with a little low-passed saw for presence.
void bass(Bus& bus, double start, double dur, int note, float vel) {
  const double hz = midiHz(note), release = 0.08;
  const size_t n = size_t((dur + release) * kRate), i0 = size_t(start * kRate);
  Saw saw;
  Svf filt;
  double ph = 0;
  for (size_t k = 0; k < n; ++k) {
    double t = double(k) / kRate;
    double env = std::min(1.0, t / 0.006) * (0.75 + 0.25 * std::exp(-t / 0.15));
    if (t > dur) env *= std::max(0.0, 1 - (t - dur) / release);
    ph += hz / kRate;
    double s = std::sin(2 * kPi * ph) + 0.35 * filt.process(saw.next(hz), 400 + 600 * std::exp(-t / 0.1), 1.2);
    bus.add(i0 + k, float(s * env * vel * 0.34), 0.0f);
  }
}

// Soft flute-like lead with delayed vibrato and a breath of noise.
void lead(Bus& bus, double start, double dur, int note, float vel, Noise& noise) {
  const double hz = midiHz(note), attack = 0.04, release = 0.25;
  const size_t n = size_t((dur + release) * kRate), i0 = size_t(start * kRate);
  double ph = 0;
  Svf breath;
  for (size_t k = 0; k < n; ++k) {
    double t = double(k) / kRate;
    double vib = 1 + 0.004 * std::min(1.0, std::max(0.0, (t - 0.25) / 0.4)) * std::sin(2 * kPi * 5.2 * t);
    ph += hz * vib / kRate;
    double s = std::sin(2 * kPi * ph) + 0.22 * std::sin(4 * kPi * ph) + 0.07 * std::sin(6 * kPi * ph);
    s += 0.05 * breath.process(noise.next(), 2500, 0.8);
    double env = std::min(1.0, t / attack);
    if (t > dur) env *= std::exp(-(t - dur) / (release / 4));
    bus.add(i0 + k, float(s * env * vel * 0.28), 0.1f);
  }
}

void kick(Bus& bus, double start, float vel) {
  const size_t n = size_t(0.45 * kRate), i0 = size_t(start * kRate);
  double ph = 0;
  for (size_t k = 0; k < n; ++k) {
    double t = double(k) / kRate;
    ph += (48 + 85 * std::exp(-t / 0.035)) / kRate;
    double s = std::sin(2 * kPi * ph) * std::exp(-t / 0.22) * std::min(1.0, t / 0.002);
    bus.add(i0 + k, float(s * vel * 0.45), 0.0f);
  }
}

void snare(Bus& bus, double start, float vel, Noise& noise) {
  const size_t n = size_t(0.35 * kRate), i0 = size_t(start * kRate);
  Svf bp;
  double ph = 0;
  for (size_t k = 0; k < n; ++k) {
    double t = double(k) / kRate;
    ph += (185 + 40 * std::exp(-t / 0.02)) / kRate;
    double tone = std::sin(2 * kPi * ph) * std::exp(-t / 0.05);
    double nz = noise.next();
    bp.process(nz, 3200, 0.9);
    double s = 0.5 * tone + 0.8 * bp.band * std::exp(-t / 0.11);
    bus.add(i0 + k, float(s * vel * 0.5), 0.1f);
  }
}

void hat(Bus& bus, double start, float vel, double decay, float pan, Noise& noise) {
  const size_t n = size_t(decay * 6 * kRate), i0 = size_t(start * kRate);
  double prev = 0, hp = 0;
  for (size_t k = 0; k < n; ++k) {
    double t = double(k) / kRate;
    double nz = noise.next();
    hp = 0.8 * (hp + nz - prev);  // one-pole high-pass
    prev = nz;
    double s = hp * std::exp(-t / decay) * std::min(1.0, t / 0.001);
    bus.add(i0 + k, float(s * vel * 0.09), pan);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Effects.

// Freeverb-style reverb: eight combs and four all-passes per side.
class Reverb {
 public:
  Reverb() {
    const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int alls[4] = {556, 441, 341, 225};
    for (int s = 0; s < 2; ++s) {
      for (int i = 0; i < 8; ++i) _comb[s][i].assign(size_t(combs[i] + 23 * s), 0.0f);
      for (int i = 0; i < 4; ++i) _all[s][i].assign(size_t(alls[i] + 23 * s), 0.0f);
    }
  }
  void process(const Bus& in, Bus& out, float wet) {
    const float feedback = 0.86f, damp = 0.3f;
    for (size_t k = 0; k < in.l.size(); ++k) {
      float x = (in.l[k] + in.r[k]) * 0.015f;
      for (int s = 0; s < 2; ++s) {
        float acc = 0;
        for (int i = 0; i < 8; ++i) {
          auto& buf = _comb[s][i];
          size_t& p = _combPos[s][i];
          float y = buf[p];
          _combStore[s][i] = y * (1 - damp) + _combStore[s][i] * damp;
          buf[p] = x + _combStore[s][i] * feedback;
          if (++p >= buf.size()) p = 0;
          acc += y;
        }
        for (int i = 0; i < 4; ++i) {
          auto& buf = _all[s][i];
          size_t& p = _allPos[s][i];
          float b = buf[p];
          buf[p] = acc + b * 0.5f;
          acc = b - acc;
          if (++p >= buf.size()) p = 0;
        }
        (s == 0 ? out.l : out.r)[k] += acc * wet;
      }
    }
  }

 private:
  std::vector<float> _comb[2][8], _all[2][4];
  size_t _combPos[2][8] = {}, _allPos[2][4] = {};
  float _combStore[2][8] = {};
};

// Ping-pong echo with a darkening feedback path.
void echo(const Bus& in, Bus& out, double seconds, float feedback, float wet) {
  const size_t d = size_t(seconds * kRate);
  std::vector<float> bl(d, 0), br(d, 0);
  size_t p = 0;
  float lpL = 0, lpR = 0;
  for (size_t k = 0; k < in.l.size(); ++k) {
    float yl = bl[p], yr = br[p];
    lpL += 0.35f * (yl - lpL);
    lpR += 0.35f * (yr - lpR);
    bl[p] = (in.l[k] + in.r[k]) * 0.5f + lpR * feedback;  // cross-fed: the echo bounces between the sides
    br[p] = lpL * feedback;
    if (++p >= d) p = 0;
    out.l[k] += yl * wet;
    out.r[k] += yr * wet;
  }
}

// ---------------------------------------------------------------------------------------------------------------
// The score.

struct Chord {
  int bass;                // MIDI note of the root in the bass
  std::array<int, 4> pad;  // pad voicing
};

// Dmaj7, Bm7, Gmaj7, Asus4/A, Em7, F#m7
const Chord D{38, {57, 61, 62, 66}}, Bm{35, {57, 59, 62, 66}}, G{43, {55, 59, 62, 66}}, Asus{45, {57, 62, 64, 69}},
    A{45, {57, 61, 64, 69}}, Em{40, {55, 59, 62, 64}}, Fsm{42, {57, 61, 64, 66}};

struct Note {
  double beat, dur;
  int note;
};

// Melodies, one bar per row; beats within the bar.
const std::vector<std::vector<Note>> kMelodyA = {
    {{0, 1.5, 78}, {1.5, 0.5, 76}, {2, 1, 74}, {3, 1, 69}},
    {{0, 1.5, 71}, {1.5, 0.5, 74}, {2, 2, 78}},
    {{0, 1, 79}, {1, 0.5, 78}, {1.5, 0.5, 76}, {2, 1.5, 74}, {3.5, 0.5, 71}},
    {{0, 1, 73}, {1, 1, 76}, {2, 2, 81}},
    {{0, 1, 81}, {1, 0.5, 78}, {1.5, 0.5, 81}, {2, 1, 83}, {3, 1, 81}},
    {{0, 1.5, 78}, {1.5, 0.5, 74}, {2, 1, 76}, {3, 1, 78}},
    {{0, 1, 79}, {1, 1, 76}, {2, 1, 74}, {3, 1, 71}},
    {{0, 1.5, 73}, {1.5, 0.5, 74}, {2, 2, 76}},
};
const std::vector<std::vector<Note>> kMelodyB = {
    {{0, 1, 83}, {1, 0.5, 81}, {1.5, 0.5, 78}, {2, 2, 74}},
    {{0, 1, 76}, {1, 0.5, 78}, {1.5, 0.5, 76}, {2, 2, 73}},
    {{0, 0.5, 73}, {0.5, 0.5, 76}, {1, 1, 78}, {2, 1, 81}, {3, 1, 76}},
    {{0, 1.5, 74}, {1.5, 0.5, 78}, {2, 2, 83}},
    {{0, 1, 79}, {1, 1, 83}, {2, 1, 81}, {3, 1, 79}},
    {{0, 1.5, 78}, {1.5, 0.5, 76}, {2, 2, 73}},
    {{0, 1, 74}, {1, 0.5, 76}, {1.5, 0.5, 78}, {2, 1, 83}, {3, 1, 81}},
    {{0, 2, 81}, {2.5, 0.5, 76}, {3, 1, 73}},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gen_music OUT.wav\n";
    return 2;
  }
  const std::vector<Chord> sectionA = {D, Bm, G, Asus, D, Bm, Em, A};
  const std::vector<Chord> sectionB = {G, A, Fsm, Bm, Em, Fsm, G, Asus};
  std::vector<Chord> bars;
  for (auto* s : {&sectionA, &sectionA, &sectionB, &sectionA}) bars.insert(bars.end(), s->begin(), s->end());

  const size_t total = size_t((2 * kLength + 6) * kRate);
  // One bus per instrument group; the echo and reverb sends are mixed from them.
  Bus padBus(total), pluckBus(total), bassBus(total), leadBus(total), drumBus(total), snareBus(total);
  Noise noise(2024);

  for (int pass = 0; pass < 2; ++pass) {
    for (int bar = 0; bar < kBars; ++bar) {
      const double t0 = pass * kLength + bar * kBar;
      const Chord& c = bars[size_t(bar)];
      const int section = bar / 8;  // 0 intro, 1 theme, 2 bridge, 3 theme again
      const bool lastBars = bar >= 30;

      // Pads, held through the bar; the sus4 chord resolves half way.
      const bool sus = c.pad == Asus.pad;
      for (int v = 0; v < 4; ++v) {
        if (sus) {
          pad(padBus, t0, kBar / 2, Asus.pad[size_t(v)], 0.8f);
          pad(padBus, t0 + kBar / 2, kBar / 2, A.pad[size_t(v)], 0.8f);
        } else {
          pad(padBus, t0, kBar, c.pad[size_t(v)], 0.8f);
        }
      }

      // Arpeggio in eighths over the chord, an octave up.
      static const int pattern[8] = {0, 1, 2, 3, 2, 1, 3, 2};
      for (int s = 0; s < 8; ++s) {
        int note = c.pad[size_t(pattern[s])] + 12;
        float vel = (s % 2 == 0 ? 0.9f : 0.65f) * (section == 0 && bar < 2 ? 0.6f : 1.0f);
        float pan = (s % 2 == 0) ? -0.35f : 0.35f;
        pluck(pluckBus, t0 + s * kBeat / 2, note, vel, pan);
      }

      // Bass from bar 2 on.
      if (bar >= 2) {
        bass(bassBus, t0, kBeat * 1.25, c.bass, 1.0f);
        bass(bassBus, t0 + 1.5 * kBeat, kBeat * 0.5, c.bass, 0.8f);
        bass(bassBus, t0 + 2.5 * kBeat, kBeat * 0.9, c.bass, 0.9f);
        bass(bassBus, t0 + 3.5 * kBeat, kBeat * 0.45, c.bass + 12, 0.7f);
      }

      // Drums: hats from bar 4, the full kit from the theme on, thinning out in the last two bars.
      for (int step = 0; step < 16; ++step) {
        const double t = t0 + step * kBeat / 4;
        if (bar >= 4 && step % 2 == 0) {
          if (step == 14) {
            hat(drumBus, t, 0.6f, 0.12, 0.3f, noise);
          } else {
            hat(drumBus, t, step % 4 == 0 ? 0.8f : 0.5f, 0.03, 0.3f, noise);
          }
        }
        if (section >= 1 && !lastBars && step % 4 == 3) hat(drumBus, t, 0.25f, 0.02, -0.4f, noise);
        if (section >= 1 && (step == 0 || step == 6 || step == 10) && !(lastBars && step != 0)) kick(drumBus, t, 1.0f);
        if (section >= 1 && !lastBars && (step == 4 || step == 12)) snare(snareBus, t, 0.9f, noise);
      }

      // Melody in the theme, the bridge and the theme again (doubled by a quiet pluck an octave up).
      const std::vector<std::vector<Note>>* mel = section == 1 || section == 3 ? &kMelodyA
                                                  : section == 2               ? &kMelodyB
                                                                               : nullptr;
      if (mel) {
        for (const Note& nt : (*mel)[size_t(bar % 8)]) {
          double t = t0 + nt.beat * kBeat;
          lead(leadBus, t, nt.dur * kBeat * 0.92, nt.note, 0.9f, noise);
          if (section == 3) pluck(pluckBus, t, nt.note + 12, 0.45f, 0.2f);
        }
      }
    }
  }

  auto rms = [&](const Bus& b) {
    double sum = 0;
    for (size_t k = size_t(kLength * kRate); k < size_t(2 * kLength * kRate); ++k) sum += b.l[k] * b.l[k];
    return std::sqrt(sum / (kLength * kRate));
  };
  std::cout << "levels (rms, left): pad " << rms(padBus) << ", pluck " << rms(pluckBus) << ", bass " << rms(bassBus)
            << ", lead " << rms(leadBus) << ", drums " << rms(drumBus) << ", snare " << rms(snareBus) << "\n";

  // Mix, sends, effects.
  struct Part {
    const Bus* bus;
    float dry, echo, verb;
  };
  const Part parts[] = {{&padBus, 1.0f, 0.0f, 0.45f}, {&pluckBus, 1.0f, 0.5f, 0.25f}, {&bassBus, 1.0f, 0.0f, 0.0f},
                        {&leadBus, 1.0f, 0.4f, 0.6f}, {&drumBus, 1.0f, 0.0f, 0.06f},  {&snareBus, 1.0f, 0.0f, 0.5f}};
  Bus mix(total), sendEcho(total), sendVerb(total);
  for (const Part& p : parts) {
    for (size_t k = 0; k < total; ++k) {
      mix.l[k] += p.dry * p.bus->l[k];
      mix.r[k] += p.dry * p.bus->r[k];
      sendEcho.l[k] += p.echo * p.bus->l[k];
      sendEcho.r[k] += p.echo * p.bus->r[k];
      sendVerb.l[k] += p.verb * p.bus->l[k];
      sendVerb.r[k] += p.verb * p.bus->r[k];
    }
  }
  Bus echoOut(total);
  echo(sendEcho, echoOut, 0.75 * kBeat, 0.45f, 1.0f);
  for (size_t k = 0; k < total; ++k) {
    mix.l[k] += 0.55f * echoOut.l[k];
    mix.r[k] += 0.55f * echoOut.r[k];
    sendVerb.l[k] += 0.4f * echoOut.l[k];
    sendVerb.r[k] += 0.4f * echoOut.r[k];
  }
  Reverb verb;
  Bus verbOut(total);
  verb.process(sendVerb, verbOut, 0.9f);
  for (size_t k = 0; k < total; ++k) {
    mix.l[k] += verbOut.l[k];
    mix.r[k] += verbOut.r[k];
  }
  std::cout << "levels (rms, left): echo " << rms(echoOut) * 0.55 << ", reverb " << rms(verbOut) << ", mix " << rms(mix)
            << "\n";

  // The second pass, gently limited and normalised.
  const size_t from = size_t(kLength * kRate), count = size_t(kLength * kRate);
  std::vector<float> out(count * 2);
  float peak = 0;
  for (size_t k = 0; k < count; ++k) {
    for (int s = 0; s < 2; ++s) {
      float v = (s == 0 ? mix.l : mix.r)[from + k];
      v = std::tanh(v * 1.2f) / 1.2f;
      out[k * 2 + size_t(s)] = v;
      peak = std::max(peak, std::abs(v));
    }
  }
  const float gain = peak > 0 ? 0.75f / peak : 1.0f;  // -2.5 dBFS: room for the encoder's overshoot

  FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::cerr << "gen_music: cannot write " << argv[1] << "\n";
    return 1;
  }
  auto u32 = [&](uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const uint32_t dataBytes = uint32_t(out.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  std::vector<uint8_t> bytes(out.size() * 2);
  for (size_t i = 0; i < out.size(); ++i) {
    int v = int(std::lround(out[i] * gain * 32767.0f));
    v = std::clamp(v, -32768, 32767);
    bytes[i * 2] = uint8_t(v & 255);
    bytes[i * 2 + 1] = uint8_t((v >> 8) & 255);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  std::cout << "music: " << kLength << " s, peak before normalising " << peak << "\n";
  return 0;
}
