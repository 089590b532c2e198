// Small synthesis kit for the sound generator: a seeded random source,
// oscillators, filters and envelopes. Everything is deterministic: the same
// build writes the same sounds.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr double kPi = 3.14159265358979323846;

// Our own generator, so the output does not depend on the C library.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform in [0, 1).
  double Unit() { return (Next() >> 8) / 16777216.0; }
  // Uniform in [-1, 1).
  double Signed() { return Unit() * 2.0 - 1.0; }
  int Below(int n) { return static_cast<int>(Unit() * n); }

 private:
  uint32_t state_;
};

inline double NoteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Band-limited sawtooth by summing harmonics below `limit` Hz.
inline double Saw(double phase, double hz, double limit = 12000.0) {
  double v = 0.0;
  for (int k = 1; k * hz < limit && k < 64; ++k) v += std::sin(2.0 * kPi * k * phase) / k;
  return v * 0.6;
}

// Band-limited square (odd harmonics).
inline double Square(double phase, double hz, double limit = 12000.0) {
  double v = 0.0;
  for (int k = 1; k * hz < limit && k < 64; k += 2) v += std::sin(2.0 * kPi * k * phase) / k;
  return v * 0.8;
}

class OnePoleLowPass {
 public:
  void SetCutoff(double hz, double rate) { a_ = 1.0 - std::exp(-2.0 * kPi * hz / rate); }
  double Step(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_ = 1.0;
  double y_ = 0.0;
};

// State-variable filter: low, band and high outputs of one input.
class StateVariable {
 public:
  void Set(double hz, double q, double rate) {
    f_ = 2.0 * std::sin(kPi * std::fmin(hz, rate * 0.2) / rate);
    damp_ = 1.0 / q;
  }
  void Step(double x) {
    low_ += f_ * band_;
    high_ = x - low_ - damp_ * band_;
    band_ += f_ * high_;
  }
  double low() const { return low_; }
  double band() const { return band_; }
  double high() const { return high_; }

 private:
  double f_ = 0.1, damp_ = 1.0, low_ = 0.0, band_ = 0.0, high_ = 0.0;
};

// Attack then exponential decay, time in seconds.
inline double Percussive(double t, double attack, double decay) {
  if (t < 0) return 0.0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Scales the loudest value to `peak`.
inline void Normalise(std::vector<float> &pcm, double peak) {
  float top = 0.0f;
  for (float v : pcm) top = std::fmax(top, std::fabs(v));
  if (top <= 0.0f) return;
  float k = static_cast<float>(peak / top);
  for (float &v : pcm) v *= k;
}

// Short fades at both ends so a one-shot never clicks.
inline void FadeEnds(std::vector<float> &pcm, int channels, int frames) {
  int total = static_cast<int>(pcm.size()) / channels;
  for (int i = 0; i < frames && i < total; ++i) {
    float k = static_cast<float>(i) / frames;
    for (int c = 0; c < channels; ++c) {
      pcm[static_cast<size_t>(i * channels + c)] *= k;
      pcm[static_cast<size_t>((total - 1 - i) * channels + c)] *= k;
    }
  }
}

}  // namespace synth
