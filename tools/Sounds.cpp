// The fanfare, the chime and the explosion, synthesised sample by sample and normalised to a peak.
#include "tools/Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

#include "tools/Noise.h"
#include "tools/Raster.h"

namespace assetgen {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::size_t SamplesFor(double seconds) {
  return static_cast<std::size_t>(std::lround(seconds * kSampleRate));
}

double TimeOf(std::size_t i) {
  return static_cast<double>(i) / kSampleRate;
}

// Rises from 0 at `start`, holds, and falls back to 0 at `end`, with raised-cosine edges.
double Envelope(double t, double start, double attack, double end, double release) {
  if (t <= start || t >= end) {
    return 0.0;
  }
  double g = 1.0;
  if (t < start + attack) {
    g *= 0.5 - 0.5 * std::cos(std::numbers::pi * (t - start) / attack);
  }
  if (t > end - release) {
    g *= 0.5 - 0.5 * std::cos(std::numbers::pi * (end - t) / release);
  }
  return g;
}

// Scales the mix so its loudest sample sits at kPeakDbfs, fades both ends to silence (so the
// sound neither starts nor stops with a click), and converts to 16-bit samples.
std::vector<std::int16_t> Finish(std::vector<double> mixDown, double fadeIn, double fadeOut) {
  const double duration = TimeOf(mixDown.size());
  for (std::size_t i = 0; i < mixDown.size(); ++i) {
    const double t = TimeOf(i);
    mixDown[i] *= Envelope(t, 0.0, fadeIn, duration, fadeOut);
  }
  double peak = 0.0;
  for (const double s : mixDown) {
    peak = std::max(peak, std::abs(s));
  }
  const double target = std::pow(10.0, kPeakDbfs / 20.0) * 32767.0;
  const double gain = peak > 0.0 ? target / peak : 0.0;
  std::vector<std::int16_t> pcm;
  pcm.reserve(mixDown.size());
  for (const double s : mixDown) {
    pcm.push_back(static_cast<std::int16_t>(std::lround(s * gain)));
  }
  return pcm;
}

struct Note {
  double frequency;
  double start;
  double length;
  double level;
};

// A bright brass-like voice: harmonics falling off with their number, opening up a little
// after the attack, with a slow vibrato on long notes.
void AddBrass(std::vector<double>& out, const Note& note) {
  const double release = 0.05;
  const std::size_t first = SamplesFor(note.start);
  const std::size_t last = std::min(out.size(), SamplesFor(note.start + note.length + release));
  double phase = 0.0;
  for (std::size_t i = first; i < last; ++i) {
    const double t = TimeOf(i) - note.start;
    const double vibrato = 1.0 + 0.006 * std::sin(kTwoPi * 5.5 * t) * Smoothstep(0.15, 0.4, t);
    phase += kTwoPi * note.frequency * vibrato / kSampleRate;
    const double open = 0.55 + 0.45 * std::min(1.0, t / 0.04);
    double voice = 0.0;
    for (int h = 1; h <= 9; ++h) {
      const double k = static_cast<double>(h);
      if (note.frequency * k > 9500.0) {
        break;
      }
      voice += std::sin(phase * k) * std::pow(open, k - 1.0) / k;
    }
    const double decay = 0.78 + 0.22 * std::exp(-t / 0.08);
    const double g = Envelope(t, 0.0, 0.012, note.length + release, release) * decay;
    out[i] += note.level * g * voice;
  }
}

// A bell: inharmonic partials, the higher ones dying away faster.
void AddBell(std::vector<double>& out, double frequency, double start, double level) {
  struct Partial {
    double ratio;
    double amplitude;
    double decay;
  };
  static constexpr std::array<Partial, 5> kPartials{{
      {1.0, 1.0, 0.42},
      {2.0, 0.45, 0.26},
      {3.01, 0.22, 0.16},
      {4.18, 0.12, 0.10},
      {5.43, 0.06, 0.07},
  }};
  const std::size_t first = SamplesFor(start);
  for (std::size_t i = first; i < out.size(); ++i) {
    const double t = TimeOf(i) - start;
    const double attack = std::min(1.0, t / 0.004);
    double v = 0.0;
    for (const Partial& p : kPartials) {
      if (frequency * p.ratio < 10000.0) {
        v += p.amplitude * std::exp(-t / p.decay) * std::sin(kTwoPi * frequency * p.ratio * t);
      }
    }
    out[i] += level * attack * v;
  }
}

// One-pole low-pass filter whose cut-off can move from sample to sample.
class LowPass {
 public:
  double operator()(double in, double cutoff) {
    const double a = 1.0 - std::exp(-kTwoPi * cutoff / kSampleRate);
    state_ += a * (in - state_);
    return state_;
  }

 private:
  double state_ = 0.0;
};

}  // namespace

std::vector<std::int16_t> MakeFanfare() {
  std::vector<double> out(SamplesFor(1.5), 0.0);
  // Rising call G4 C5 E5 G5, a quick E5, then a held C6 over a C major chord.
  const std::array<Note, 9> notes{{
      {392.00, 0.00, 0.11, 0.80},
      {523.25, 0.13, 0.11, 0.82},
      {659.26, 0.26, 0.11, 0.84},
      {783.99, 0.39, 0.17, 0.88},
      {659.26, 0.58, 0.08, 0.75},
      {1046.50, 0.68, 0.74, 0.95},
      {523.25, 0.68, 0.74, 0.45},
      {659.26, 0.68, 0.74, 0.35},
      {783.99, 0.68, 0.74, 0.38},
  }};
  for (const Note& n : notes) {
    AddBrass(out, n);
  }
  // A soft drum thump under the final chord.
  const std::size_t hit = SamplesFor(0.68);
  for (std::size_t i = hit; i < out.size(); ++i) {
    const double t = TimeOf(i) - 0.68;
    const double pitch = 65.0 + 50.0 * std::exp(-t / 0.05);
    out[i] += 0.9 * std::min(1.0, t / 0.003) * std::exp(-t / 0.16) * std::sin(kTwoPi * pitch * t);
  }
  return Finish(std::move(out), 0.006, 0.12);
}

std::vector<std::int16_t> MakeChime() {
  std::vector<double> out(SamplesFor(0.8), 0.0);
  // C6, E6, G6: a bright rising major triad.
  AddBell(out, 1046.50, 0.00, 0.8);
  AddBell(out, 1318.51, 0.12, 0.75);
  AddBell(out, 1567.98, 0.24, 0.8);
  return Finish(std::move(out), 0.006, 0.15);
}

std::vector<std::int16_t> MakeExplosion() {
  std::vector<double> out(SamplesFor(1.2), 0.0);
  Rng rng(0xB00B1E5ULL);
  LowPass blastFilter;
  LowPass blastFilter2;
  LowPass rumbleFilter;
  LowPass rumbleFilter2;
  double rumblePhase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = TimeOf(i);
    const double white = rng.Range(-1.0, 1.0);
    // The blast: noise whose brightness falls from a sharp crack to a dull roar.
    const double cutoff = 150.0 + 4200.0 * std::exp(-t / 0.16);
    const double blast = blastFilter2(blastFilter(white, cutoff), cutoff);
    const double blastLevel = std::exp(-t / 0.32) * (1.0 + 1.5 * std::exp(-t / 0.03));
    // The rumble: deep filtered noise carrying a tone that sinks from 95 Hz to about 32 Hz.
    const double rumbleNoise = rumbleFilter2(rumbleFilter(white, 160.0), 160.0);
    const double pitch = 32.0 + 63.0 * std::exp(-t / 0.35);
    rumblePhase += kTwoPi * pitch / kSampleRate;
    const double tone = std::sin(rumblePhase + 1.8 * rumbleNoise);
    const double rumbleLevel = std::min(1.0, t / 0.02) * std::exp(-t / 0.45);
    const double mixed = 1.6 * blast * blastLevel + (0.55 * tone + 5.0 * rumbleNoise) * rumbleLevel;
    out[i] = std::tanh(1.4 * mixed);  // a little saturation for weight
  }
  return Finish(std::move(out), 0.004, 0.25);
}

}  // namespace assetgen
