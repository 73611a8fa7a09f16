// umbral_synth: makes the game's own sounds, so that the project ships no recordings.
//
//   umbral_synth OUTPUT_DIR NAME...
//
// writes OUTPUT_DIR/NAME.wav for each NAME it has a recipe for (mono, 16-bit, 44.1 kHz) and
// fails on a name it does not know. The output depends on nothing but this file: every
// random draw comes from a generator seeded by the sound's name, so two runs write the same
// bytes. Each file is written beside its final name and renamed over it, so builds in two
// build folders that regenerate the same sounds at once never leave a half-written file.
//
// Sections: DSP helpers; the recipes (footsteps, ladder, water, jumps, slide loop, ambient
// loops of wind, hum and water, damage, splash chime); the table of names; writing WAV files;
// main.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "common/AtomicFile.h"
#include "common/GeneratorMain.h"

namespace {

constexpr int kRate = 44100;  // Hz
constexpr double kPi = std::numbers::pi;

using Signal = std::vector<double>;

// ---------------------------------------------------------------------------------------------
// DSP helpers
// ---------------------------------------------------------------------------------------------

// xorshift64*: small, fast and the same on every platform.
class Noise {
 public:
  explicit Noise(const std::string& name) {
    for (char c : name)  // FNV-1a of the name
      state_ = (state_ ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    if (state_ == 0) state_ = 1;
  }
  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545f4914f6cdd1dull;
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double white() { return 2.0 * uniform() - 1.0; }
  double between(double a, double b) { return a + (b - a) * uniform(); }

 private:
  uint64_t state_ = 0xcbf29ce484222325ull;
};

size_t samplesOf(double seconds) {
  return static_cast<size_t>(std::lround(seconds * kRate));
}

// A two-pole filter (the usual audio-cookbook biquad).
class Biquad {
 public:
  static Biquad lowPass(double hz, double q) { return make(hz, q, 0); }
  static Biquad highPass(double hz, double q) { return make(hz, q, 1); }
  static Biquad bandPass(double hz, double q) { return make(hz, q, 2); }

  double operator()(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }
  // Moves the corner without losing the filter's state, for sweeps.
  void retune(double hz, double q, int kind) {
    const Biquad b = make(hz, q, kind);
    b0_ = b.b0_, b1_ = b.b1_, b2_ = b.b2_, a1_ = b.a1_, a2_ = b.a2_;
  }

 private:
  static Biquad make(double hz, double q, int kind) {
    const double w = 2.0 * kPi * std::clamp(hz, 10.0, kRate * 0.45) / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    double b0 = 0, b1 = 0, b2 = 0;
    if (kind == 0) b0 = b2 = (1 - c) / 2, b1 = 1 - c;
    if (kind == 1) b0 = b2 = (1 + c) / 2, b1 = -(1 + c);
    if (kind == 2) b0 = alpha, b1 = 0, b2 = -alpha;
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0_ = b0 / a0, f.b1_ = b1 / a0, f.b2_ = b2 / a0;
    f.a1_ = -2 * c / a0, f.a2_ = (1 - alpha) / a0;
    return f;
  }
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Rises over `attack` s, then falls by e every `decay` s.
double envelope(double t, double attack, double decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// A sine whose frequency glides exponentially from `from` to `to` Hz with time constant
// `glide` s: the falling pitch of a thump.
Signal thump(size_t n, double from, double to, double glide, double decay) {
  Signal s(n);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = to + (from - to) * std::exp(-t / glide);
    phase += 2 * kPi * hz / kRate;
    s[i] = std::sin(phase) * envelope(t, 0.002, decay);
  }
  return s;
}

// Filtered noise under an envelope.
Signal burst(Noise& noise, size_t n, Biquad filter, double attack, double decay) {
  Signal s(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    s[i] = filter(noise.white()) * envelope(t, attack, decay);
  }
  return s;
}

void mixInto(Signal& out, const Signal& in, double gain, size_t offset = 0) {
  if (out.size() < in.size() + offset) out.resize(in.size() + offset);
  for (size_t i = 0; i < in.size(); ++i)
    out[i + offset] += in[i] * gain;
}

// Peak to `peak` of full scale, and the last 5 ms faded out so no sound ends on a click.
Signal finish(Signal s, double peak = 0.89, bool fadeTail = true) {
  double max = 0;
  for (double v : s)
    max = std::max(max, std::abs(v));
  if (max > 0)
    for (double& v : s)
      v *= peak / max;
  if (fadeTail) {
    const size_t fade = std::min(s.size(), samplesOf(0.005));
    for (size_t i = 0; i < fade; ++i)
      s[s.size() - 1 - i] *= static_cast<double>(i) / fade;
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Recipes. Each takes the sound's own generator, so variants of one kind differ in their
// draws and each name always gives the same sound.
// ---------------------------------------------------------------------------------------------

// A step on earth and stone: a soft low thump of the heel and the scuff of the sole.
Signal footstep(Noise& noise) {
  const size_t n = samplesOf(0.28);
  Signal s =
      thump(n, noise.between(150, 190), noise.between(60, 80), 0.02, noise.between(0.035, 0.05));
  mixInto(s,
          burst(noise, n, Biquad::bandPass(noise.between(900, 1500), 0.9), 0.004,
                noise.between(0.025, 0.04)),
          0.55);
  // The toe lands a moment after the heel.
  const size_t toe = samplesOf(noise.between(0.045, 0.07));
  mixInto(s, burst(noise, n - toe, Biquad::bandPass(noise.between(2000, 3200), 1.2), 0.002, 0.02),
          0.3, toe);
  return finish(std::move(s));
}

// A boot on a metal rung: a clank of inharmonic partials over a click.
Signal ladderStep(Noise& noise) {
  const size_t n = samplesOf(0.4);
  const double base = noise.between(420, 560);
  const double partials[] = {1.0, 2.32, 3.91, 5.37};
  Signal s(n);
  for (size_t p = 0; p < 4; ++p) {
    const double hz = base * partials[p] * noise.between(0.99, 1.01);
    const double decay = 0.12 / (1.0 + 0.6 * p);
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      s[i] += std::sin(2 * kPi * hz * t) * envelope(t, 0.001, decay) / (1.0 + p);
    }
  }
  mixInto(s, burst(noise, samplesOf(0.03), Biquad::highPass(2500, 0.7), 0.0005, 0.006), 0.8);
  mixInto(s, thump(n, 160, 90, 0.01, 0.03), 0.5);
  return finish(std::move(s));
}

// A foot in shallow water: a wash of noise and a few rising bubble chirps.
Signal waterStep(Noise& noise) {
  const size_t n = samplesOf(0.45);
  Signal s = burst(noise, n, Biquad::bandPass(noise.between(700, 1100), 0.6), 0.015,
                   noise.between(0.07, 0.1));
  mixInto(s, burst(noise, n, Biquad::lowPass(400, 0.7), 0.01, 0.05), 0.8);
  const int bubbles = 3 + static_cast<int>(noise.uniform() * 3);
  for (int b = 0; b < bubbles; ++b) {
    const size_t at = samplesOf(noise.between(0.01, 0.2));
    const size_t length = samplesOf(noise.between(0.03, 0.06));
    const double from = noise.between(500, 900);
    Signal chirp(length);
    double phase = 0;
    for (size_t i = 0; i < length; ++i) {
      const double t = static_cast<double>(i) / kRate;
      phase += 2 * kPi * from * (1.0 + 6.0 * t) / kRate;  // a bubble's pitch rises as it opens
      chirp[i] = std::sin(phase) * envelope(t, 0.002, 0.012);
    }
    mixInto(s, chirp, noise.between(0.25, 0.45), at);
  }
  return finish(std::move(s));
}

// The push-off of a jump: a short thump and the whoosh of the body rising. Variants differ in
// the weight of the push and the length and pitch of the whoosh.
Signal jump(Noise& noise) {
  const double length = noise.between(0.32, 0.42);
  const size_t n = samplesOf(length);
  Signal s =
      thump(n, noise.between(120, 160), noise.between(60, 80), 0.015, noise.between(0.035, 0.05));
  const double from = noise.between(320, 480);
  const double rise = noise.between(1400, 2200);
  const double whoosh = noise.between(0.6, 0.8);
  Biquad sweep = Biquad::bandPass(from, 1.5);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    sweep.retune(from + rise * t / length, 1.5, 2);
    s[i] += whoosh * sweep(noise.white()) * envelope(t, 0.06, 0.09);
  }
  return finish(std::move(s));
}

// `raw` holds `n` samples of a sound and what would follow them; what follows is faded into the
// start, so the last sample leads into the first as if the sound went on: `n` samples that loop
// without a seam. Equal power: the two stretches are unrelated noise, so their powers add.
Signal seamlessLoop(const Signal& raw, size_t n) {
  const size_t overlap = raw.size() - n;
  Signal s(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(n));
  for (size_t i = 0; i < overlap; ++i) {
    const double in = std::sqrt(static_cast<double>(i) / overlap);
    const double out = std::sqrt(1.0 - static_cast<double>(i) / overlap);
    s[i] = raw[i] * in + raw[n + i] * out;
  }
  return s;
}

// Gravel sliding under the feet, 2 s that loop without a seam.
Signal slideLoop(Noise& noise) {
  const size_t n = samplesOf(2.0);
  Biquad body = Biquad::bandPass(600, 0.5);
  Biquad grit = Biquad::highPass(2500, 0.7);
  Signal raw(n + samplesOf(0.25));
  for (size_t i = 0; i < raw.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Scrape pulses at whole numbers of cycles per loop, so the pulse pattern also repeats.
    const double pulse =
        0.75 + 0.25 * std::sin(2 * kPi * 7.0 * t / 2.0) * std::sin(2 * kPi * 3.0 * t / 2.0);
    const double crackle = noise.uniform() < 0.002 ? noise.white() * 4.0 : 0.0;
    raw[i] = pulse * (body(noise.white()) + 0.35 * grit(noise.white() + crackle));
  }
  return finish(seamlessLoop(raw, n), 0.7, false);
}

// Wind over the hill, 8 s that loop: low rushing noise whose strength and pitch swell in gusts
// (whole numbers of cycles per loop, so the gusts repeat with it).
Signal windLoop(Noise& noise) {
  const double seconds = 8.0;
  const size_t n = samplesOf(seconds);
  Biquad rush = Biquad::bandPass(350, 0.4);
  Biquad whistle = Biquad::bandPass(900, 4.0);
  Signal raw(n + samplesOf(1.0));
  for (size_t i = 0; i < raw.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double gust = 0.6 + 0.25 * std::sin(2 * kPi * 2.0 * t / seconds) +
                        0.15 * std::sin(2 * kPi * 5.0 * t / seconds + 1.3);
    whistle.retune(700 + 500 * gust, 4.0, 2);
    raw[i] = gust * (rush(noise.white()) + 0.25 * gust * whistle(noise.white()));
  }
  return finish(seamlessLoop(raw, n), 0.6, false);
}

// The hum of the kiosk's machine, 2 s that loop: mains hum with its harmonics and a little
// fan noise. Every partial makes a whole number of cycles in the loop.
Signal humLoop(Noise& noise) {
  const double seconds = 2.0;
  const size_t n = samplesOf(seconds);
  Biquad fan = Biquad::bandPass(1800, 0.8);
  Signal raw(n + samplesOf(0.25));
  const double partials[][2] = {{50, 1.0}, {100, 0.6}, {150, 0.35}, {200, 0.2}, {300, 0.1}};
  for (size_t i = 0; i < raw.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0.15 * fan(noise.white());
    for (const auto& [hz, gain] : partials)
      v += gain * std::sin(2 * kPi * hz * t);
    raw[i] = v * (0.9 + 0.1 * std::sin(2 * kPi * 1.0 * t / seconds));
  }
  return finish(seamlessLoop(raw, n), 0.5, false);
}

// Water lapping in the pool, 6 s that loop: a soft wash that rises and falls with small waves,
// and now and then the chirp of a bubble.
Signal waterLoop(Noise& noise) {
  const double seconds = 6.0;
  const size_t n = samplesOf(seconds);
  Biquad wash = Biquad::bandPass(600, 0.5);
  Biquad low = Biquad::lowPass(300, 0.7);
  Signal raw(n + samplesOf(0.5));
  for (size_t i = 0; i < raw.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double waves = 0.55 + 0.3 * std::sin(2 * kPi * 4.0 * t / seconds) +
                         0.15 * std::sin(2 * kPi * 9.0 * t / seconds + 0.7);
    raw[i] = waves * (wash(noise.white()) + 0.6 * low(noise.white()));
  }
  for (int b = 0; b < 9; ++b) {
    const size_t at = samplesOf(noise.between(0.1, seconds - 0.2));
    const size_t length = samplesOf(noise.between(0.03, 0.06));
    const double from = noise.between(600, 1000);
    double phase = 0;
    for (size_t i = 0; i < length && at + i < raw.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      phase += 2 * kPi * from * (1.0 + 6.0 * t) / kRate;
      raw[at + i] += 0.3 * std::sin(phase) * envelope(t, 0.002, 0.012);
    }
  }
  return finish(seamlessLoop(raw, n), 0.6, false);
}

// A hit taken: a heavy low thud, a crunch, and a little grit of overdrive.
Signal damage(Noise& noise) {
  const size_t n = samplesOf(0.42);
  Signal s =
      thump(n, noise.between(110, 140), noise.between(45, 60), 0.03, noise.between(0.07, 0.1));
  mixInto(s, burst(noise, n, Biquad::bandPass(noise.between(300, 600), 0.8), 0.003, 0.05), 0.7);
  mixInto(s, burst(noise, samplesOf(0.05), Biquad::highPass(3000, 0.7), 0.001, 0.01), 0.3);
  for (double& v : s)
    v = std::tanh(1.8 * v);
  return finish(std::move(s));
}

// The splash screen's chime: two bell strokes a fifth apart, ringing out.
Signal splashChime(Noise& noise) {
  const size_t n = samplesOf(2.2);
  Signal s(n);
  const double ratios[] = {1.0, 2.76, 5.40, 8.93};            // a struck bar's partials
  const double notes[][2] = {{1046.5, 0.0}, {1568.0, 0.18}};  // C6, then G6 (Hz, s)
  for (const auto& note : notes) {
    const size_t at = samplesOf(note[1]);
    for (size_t p = 0; p < 4; ++p) {
      const double hz = note[0] * ratios[p] * noise.between(0.998, 1.002);
      const double decay = 0.9 / (1.0 + 1.5 * p);
      for (size_t i = at; i < n; ++i) {
        const double t = static_cast<double>(i - at) / kRate;
        s[i] += std::sin(2 * kPi * hz * t) * envelope(t, 0.002, decay) / (1.0 + 2.0 * p);
      }
    }
  }
  return finish(std::move(s), 0.8);
}

// ---------------------------------------------------------------------------------------------
// The table of names
// ---------------------------------------------------------------------------------------------

struct Recipe {
  const char* name;
  Signal (*make)(Noise&);
};

const Recipe kRecipes[] = {
    {"footstep_01", footstep}, {"footstep_02", footstep}, {"footstep_03", footstep},
    {"footstep_04", footstep}, {"ladder_01", ladderStep}, {"ladder_02", ladderStep},
    {"ladder_03", ladderStep}, {"water_01", waterStep},   {"water_02", waterStep},
    {"water_03", waterStep},   {"jump_01", jump},         {"jump_02", jump},
    {"jump_03", jump},         {"slide_loop", slideLoop}, {"wind_loop", windLoop},
    {"hum_loop", humLoop},     {"water_loop", waterLoop}, {"damage_01", damage},
    {"damage_02", damage},     {"damage_03", damage},     {"splash_chime", splashChime},
};

// ---------------------------------------------------------------------------------------------
// Writing WAV files
// ---------------------------------------------------------------------------------------------

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

std::string wavBytes(const Signal& s) {
  const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
  std::string out = "RIFF";
  put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // integer PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, dataBytes);
  for (double v : s)
    put16(out, static_cast<uint16_t>(
                   static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0))));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  return generatorMain(
      argc, argv, "umbral_synth", "sound", kRecipes,
      [](const std::filesystem::path& out, const std::string& name, const Recipe& recipe) {
        Noise noise(name);
        const std::filesystem::path path = out / (name + ".wav");
        if (writeAtomically(path, wavBytes(recipe.make(noise)))) return 0;
        std::fprintf(stderr, "umbral_synth: cannot write %s\n", path.c_str());
        return 1;
      });
}
