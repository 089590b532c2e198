/*
 * Builds a complete tracker module from a Plan by synthesising a fixed ten-sample kit and
 * composing 64-row patterns from it. The kit functions render float PCM, and ToSample turns that
 * into 16-bit samples whose c5Speed is chosen so that tracker note 60 sounds at middle C. Compose
 * draws two melodic motifs from one seeded generator and builds one pattern for each distinct
 * (section kind, half) pair it meets in plan.form. Each pattern layers drums, bass, chords and
 * optionally the lead through the Add functions, bar by bar. The sample order in MakeKit must
 * match the Kit numbers the patterns use, and the random draws happen in a fixed order, so the
 * same plan always gives the same module.
 */
#include "Music.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Synth.h"

namespace music {

using synth::kPi;

namespace {

// Sample numbers in every module (1-based, as the patterns use them).
enum Kit { kKick = 1, kSnare, kHat, kOpenHat, kClap, kBass, kPluck, kPad, kLead, kBell, kKitSize = kBell };

// Channels.
enum { chKick, chSnare, chHat, chBass, chArp, chLead, chPad0, chPad1, chPad2, chPerc };

// Values are clamped to [-1, 1] and scaled by 32000, which leaves a little headroom below the
// 16-bit limit.
it::Sample ToSample(const char *name, const std::vector<float> &pcm, double c5Speed) {
  it::Sample s;
  s.name = name;
  s.c5Speed = static_cast<uint32_t>(std::lround(c5Speed));
  s.pcm.reserve(pcm.size());
  for (float v : pcm) s.pcm.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32000.0f)));
  return s;
}

// The pitch falls from 45+110*punch Hz toward 45 Hz with a 35 ms time constant. With punch 1.0 it
// starts at 155 Hz, and with punch 0.6 at 111 Hz.
it::Sample MakeKick(double punch) {
  const int rate = 44100;
  std::vector<float> pcm(static_cast<size_t>(rate * 0.45));
  double phase = 0.0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    double hz = 45.0 + 110.0 * punch * std::exp(-t / 0.035);
    // Accumulating phase, not using hz*t, keeps the sweep free of jumps as the frequency changes.
    phase += hz / rate;
    double body = std::sin(2 * kPi * phase) * std::exp(-t / 0.18);
    // A linear ramp over the first 40 samples, starting at 0.5, adds the attack click before tanh
    // saturates the sum.
    double click = (i < 40 ? (1.0 - i / 40.0) * 0.5 : 0.0);
    pcm[i] = static_cast<float>(std::tanh((body + click) * 1.6));
  }
  synth::Normalise(pcm, 0.95);
  return ToSample("kick", pcm, rate);
}

it::Sample MakeSnare(uint32_t seed) {
  const int rate = 44100;
  synth::Random rng(seed);
  std::vector<float> pcm(static_cast<size_t>(rate * 0.3));
  synth::StateVariable filter;
  // The filter feeds on white noise, and the band output plus some high output gives the rattle,
  // over two short sine tones.
  filter.Set(3500, 0.9, rate);
  for (size_t i = 0; i < pcm.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    filter.Step(rng.Signed());
    double noise = (filter.band() + filter.high() * 0.4) * std::exp(-t / 0.07);
    double tone = (std::sin(2 * kPi * 185 * t) + 0.5 * std::sin(2 * kPi * 330 * t)) * std::exp(-t / 0.04);
    pcm[i] = static_cast<float>(noise * 0.9 + tone * 0.6);
  }
  synth::Normalise(pcm, 0.9);
  return ToSample("snare", pcm, rate);
}

it::Sample MakeHat(uint32_t seed, double decay, const char *name) {
  const int rate = 44100;
  synth::Random rng(seed);
  // The length follows the decay: decay 0.018 gives 0.1 s (4410 samples), and decay 0.09 gives
  // 0.46 s.
  std::vector<float> pcm(static_cast<size_t>(rate * (decay * 5 + 0.01)));
  synth::StateVariable filter;
  filter.Set(9000, 1.5, rate);
  // A few square partials give the metal; the noise gives the air.
  const double partials[] = {3520, 4930, 6217, 7411, 8603};
  for (size_t i = 0; i < pcm.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    double metal = 0.0;
    // Each partial is squared off to ±0.2 by its sign, so five partials give a metal value between
    // -1 and 1.
    for (double p : partials) metal += std::sin(2 * kPi * p * t) > 0 ? 0.2 : -0.2;
    filter.Step(rng.Signed() * 0.7 + metal * 0.5);
    pcm[i] = static_cast<float>(filter.high() * synth::Percussive(t, 0.0005, decay));
  }
  synth::Normalise(pcm, 0.7);
  return ToSample(name, pcm, rate);
}

it::Sample MakeClap(uint32_t seed) {
  const int rate = 44100;
  synth::Random rng(seed);
  std::vector<float> pcm(static_cast<size_t>(rate * 0.35));
  synth::StateVariable filter;
  filter.Set(1400, 2.0, rate);
  for (size_t i = 0; i < pcm.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    // Three quick hands, then the room.
    double env = 0.0;
    // The envelope is the largest of three 8 ms bursts 11 ms apart and a softer 90 ms tail
    // starting at 33 ms. Percussive returns zero before each one starts.
    for (int k = 0; k < 3; ++k) env = std::fmax(env, synth::Percussive(t - k * 0.011, 0.0005, 0.008));
    env = std::fmax(env, 0.6 * synth::Percussive(t - 0.033, 0.001, 0.09));
    filter.Step(rng.Signed());
    pcm[i] = static_cast<float>(filter.band() * env);
  }
  synth::Normalise(pcm, 0.85);
  return ToSample("clap", pcm, rate);
}

// A plucked, filtered saw, recorded at C-3 and tuned so C-5 plays middle C.
it::Sample MakeBass() {
  const int rate = 44100;
  // Note 36 is two octaves under note 60, so the rate handed to ToSample is 44100 * 4 = 176400. At
  // that rate tracker note 60 plays this C an octave pair higher, at middle C.
  const double hz = synth::NoteHz(36);
  std::vector<float> pcm(static_cast<size_t>(rate * 1.6));
  synth::OnePoleLowPass lp1, lp2;
  double phase = 0.0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    phase += hz / rate;
    // The cutoff falls from 1580 Hz to 180 Hz with a 120 ms time constant. Both poles are retuned
    // every sample, which gives the plucked opening.
    double cutoff = 180.0 + 1400.0 * std::exp(-t / 0.12);
    lp1.SetCutoff(cutoff, rate);
    lp2.SetCutoff(cutoff, rate);
    double x = synth::Saw(std::fmod(phase, 1.0), hz, 4000) + 0.6 * std::sin(2 * kPi * phase);
    pcm[i] = static_cast<float>(std::tanh(lp2.Step(lp1.Step(x)) * 1.8) * synth::Percussive(t, 0.003, 0.7));
  }
  synth::FadeEnds(pcm, 1, 64);
  synth::Normalise(pcm, 0.9);
  return ToSample("bass", pcm, rate * synth::NoteHz(60) / hz);
}

// Karplus-Strong string at about middle C.
it::Sample MakePluck(uint32_t seed) {
  const int rate = 44100;
  // Averaging two neighbours adds half a sample of delay, so the pitch is 44100/168.5 ≈ 261.72 Hz.
  // That is why the c5Speed below comes out just under the rate, near 44084.
  const int delay = 168;
  synth::Random rng(seed);
  std::vector<double> line(delay);
  for (double &v : line) v = rng.Signed();
  std::vector<float> pcm(static_cast<size_t>(rate * 1.4));
  double last = 0.0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    size_t at = i % delay;
    double v = line[at];
    // Each pass through the line averages a sample with the previous one and loses 0.4% of level,
    // so high partials die first.
    double next = 0.5 * (v + last) * 0.996;
    last = v;
    line[at] = next;
    pcm[i] = static_cast<float>(v);
  }
  synth::FadeEnds(pcm, 1, 32);
  synth::Normalise(pcm, 0.8);
  double hz = static_cast<double>(rate) / (delay + 0.5);
  return ToSample("pluck", pcm, rate * synth::NoteHz(60) / hz);
}

// Looping tone of whole periods: an attack of `attackPeriods`, then a loop
// of `loopPeriods` whose detuned partials still meet at the loop point.
it::Sample MakeLoopedTone(const char *name, int harmonicsOdd, double brightness, double detune,
                          int attackPeriods) {
  // A period of 84 samples is later played at 84 * NoteHz(60) ≈ 21977 Hz, so one period per
  // middle-C cycle. The loop of 120 periods is 10080 samples.
  const int period = 84;  // 262.5 Hz at 22050 Hz
  const int loopPeriods = 120;
  const int loopLength = period * loopPeriods;
  const int attack = period * attackPeriods;
  std::vector<float> pcm(static_cast<size_t>(attack + loopLength));
  for (size_t i = 0; i < pcm.size(); ++i) {
    // x counts loop lengths, so a partial with h*loopPeriods cycles per loop makes h cycles per
    // period.
    double x = static_cast<double>(i) / loopLength;  // cycles of the loop
    double v = 0.0;
    for (int h = 1; h <= 14; ++h) {
      if (harmonicsOdd && h % 2 == 0) continue;
      // Partial h has amplitude h^-brightness: brightness 1.6 gives the pad a dark tone, and 1.1
      // with odd partials only gives the lead a hollow one.
      double amp = std::pow(h, -brightness);
      // Three voices per partial, one in tune, two a whole loop-cycle apart,
      // so the chorus repeats exactly with the loop.
      v += amp * std::sin(2 * kPi * h * loopPeriods * x);
      if (detune > 0) {
        // The detuned voices make one cycle more or less per loop, so they drift against the main
        // voice by exactly one beat per loop and meet it again at the loop point. The phase
        // offsets h and 2h keep the three voices from starting together.
        v += amp * detune * std::sin(2 * kPi * (h * loopPeriods + 1) * x + h);
        v += amp * detune * std::sin(2 * kPi * (h * loopPeriods - 1) * x + 2 * h);
      }
    }
    // The attack is a linear fade-in over attack samples: 60 periods (5040 samples) for the pad
    // and 2 periods (168 samples) for the lead. After it the level is steady, so the loop needs no
    // envelope.
    double env = i < static_cast<size_t>(attack) ? static_cast<double>(i) / attack : 1.0;
    pcm[i] = static_cast<float>(v * env);
  }
  synth::Normalise(pcm, 0.8);
  it::Sample s = ToSample(name, pcm, period * synth::NoteHz(60));
  s.loop = true;
  s.loopBegin = static_cast<uint32_t>(attack);
  s.loopEnd = static_cast<uint32_t>(attack + loopLength);
  return s;
}

// Two-operator FM bell at middle C.
it::Sample MakeBell() {
  const int rate = 44100;
  const double hz = synth::NoteHz(60);
  std::vector<float> pcm(static_cast<size_t>(rate * 2.2));
  for (size_t i = 0; i < pcm.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    double index = 3.0 * std::exp(-t / 0.5);
    // The modulator runs at 3.5 times the carrier, and its index decays from 3 with a 0.5 s time
    // constant, so the tone starts clangy and mellows.
    double mod = std::sin(2 * kPi * hz * 3.5 * t) * index;
    pcm[i] = static_cast<float>(std::sin(2 * kPi * hz * t + mod) * synth::Percussive(t, 0.002, 0.7));
  }
  synth::FadeEnds(pcm, 1, 64);
  synth::Normalise(pcm, 0.8);
  return ToSample("bell", pcm, rate);
}

// Index i here is Kit number i+1, so this push order must match the Kit enum. Each noise sound
// gets its own seed offset so that no two share a noise stream.
std::vector<it::Sample> MakeKit(uint32_t seed, double punch) {
  std::vector<it::Sample> kit;
  kit.push_back(MakeKick(punch));
  kit.push_back(MakeSnare(seed + 1));
  kit.push_back(MakeHat(seed + 2, 0.018, "hat"));
  kit.push_back(MakeHat(seed + 3, 0.09, "openhat"));
  kit.push_back(MakeClap(seed + 4));
  kit.push_back(MakeBass());
  kit.push_back(MakePluck(seed + 5));
  kit.push_back(MakeLoopedTone("pad", 0, 1.6, 0.7, 60));
  kit.push_back(MakeLoopedTone("lead", 1, 1.1, 0.25, 2));
  kit.push_back(MakeBell());
  kit[kPad - 1].volume = 40;
  kit[kLead - 1].volume = 44;
  return kit;
}

const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
const int kDorian[7] = {0, 2, 3, 5, 7, 9, 10};

struct Scale {
  int key;
  const int *steps;
  // MIDI note of scale degree d (any integer) above the tonic of octave 0.
  int Note(int degree) const {
    // This is floor division, so negative degrees fall into lower octaves. For degree -1: octave =
    // -((6+1)/7) = -1 and d = 6, giving key-12+steps[6]. For degree 9: octave 1 and d 2, giving
    // key+12+steps[2].
    int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    int d = degree - octave * 7;
    return key + octave * 12 + steps[d];
  }
};

// Spreads k onsets over n steps as evenly as can be (Bjorklund's rhythms).
bool EuclidHit(int k, int n, int step, int rotate) {
  // A step is a hit when (s*k) mod n < k. For k=3 and n=8 the hits fall on steps 0, 3 and 6.
  // Rotate shifts the pattern earlier; n must be positive and step+rotate nonnegative.
  int s = (step + rotate) % n;
  return (s * k) % n < k;
}

struct Motif {
  int step, length, degree;
};

// A two-bar phrase on chord tones, with passing notes between them.
std::vector<Motif> MakeMotif(synth::Random &rng) {
  // Onset steps within a 16-step bar, with -1 ending a row early. Each note lasts until the next
  // onset, or until 16 for the last one.
  static const int kRhythms[4][8] = {
      {0, 3, 6, 8, 10, 12, 14, -1},
      {0, 2, 4, 7, 10, 12, -1, -1},
      {0, 4, 6, 8, 11, 14, -1, -1},
      {0, 3, 4, 8, 12, 13, 14, -1},
  };
  std::vector<Motif> motif;
  // Below(3) gives 0, 1 or 2, so the first degree is 0, 2 or 4.
  int degree = 2 * rng.Below(3);  // start on a chord tone
  for (int bar = 0; bar < 2; ++bar) {
    const int *rhythm = kRhythms[rng.Below(4)];
    for (int i = 0; i < 8 && rhythm[i] >= 0; ++i) {
      int start = rhythm[i];
      int end = (i + 1 < 8 && rhythm[i + 1] >= 0) ? rhythm[i + 1] : 16;
      if (start % 4 == 0) {
        // Strong beats land on the chord: root, third or fifth.
        int tones[] = {0, 2, 4, 7};
        int best = tones[0];
        // The degree snaps to the nearest of 0, 2, 4 and 7, with ties decided by a coin flip. An
        // equal distance only replaces best half the time, so with three tied candidates the later
        // ones are less likely.
        for (int t : tones)
          if (std::abs(t - degree) < std::abs(best - degree) || (std::abs(t - degree) == std::abs(best - degree) && rng.Unit() < 0.5)) best = t;
        degree = best;
      } else {
        // Off-beat notes step by -2 to +2 degrees and stay within -2..9, so the line never strays
        // far from the chord tones.
        degree += rng.Below(5) - 2;
        degree = std::clamp(degree, -2, 9);
      }
      // Step counts from the start of the two-bar phrase (0..31). With probability 0.3 a note is
      // shortened by one step to leave a gap, but never below one step.
      motif.push_back({bar * 16 + start, std::max(1, end - start - (rng.Unit() < 0.3 ? 1 : 0)), degree});
    }
  }
  return motif;
}

void AddDrums(it::Pattern &p, const Plan &plan, int bar, int kind) {
  // Kind 3 is the breakdown, and only the kick drops out; every style still places hats and, where
  // allowed, snares.
  bool kick = kind != 3;
  for (int s = 0; s < 16; ++s) {
    int row = bar * 16 + s;
    switch (plan.drums) {
      case Drums::FourFloor:
        // Note 60 plays every drum at its recorded pitch, because ToSample tunes the kit so 60 is
        // the native rate.
        if (kick && s % 4 == 0) p.Note(row, chKick, 60, kKick);
        if (kind != 0 && (s == 4 || s == 12)) p.Note(row, chSnare, 60, kClap, 52);
        if (s % 4 == 2) p.Note(row, chHat, 60, kOpenHat, 36);
        else if (kind == 2 && s % 2 == 1) p.Note(row, chHat, 60, kHat, 22);
        break;
      case Drums::Breakbeat:
        if (kick && (s == 0 || s == 10 || (s == 7 && bar % 2 == 1))) p.Note(row, chKick, 60, kKick);
        if (s == 4 || s == 12) p.Note(row, chSnare, 60, kSnare, 60);
        if (kind != 0 && s == 15 && bar % 2 == 1) p.Note(row, chSnare, 60, kSnare, 24);
        if (s % 2 == 0) p.Note(row, chHat, 60, kHat, s % 4 == 0 ? 40 : 26);
        break;
      case Drums::Funk:
        if (kick && (s == 0 || s == 6 || s == 10)) p.Note(row, chKick, 60, kKick);
        if (s == 4 || s == 12) p.Note(row, chSnare, 60, kSnare, 58);
        if (s == 7 || s == 14) p.Note(row, chSnare, 60, kSnare, 16);
        p.Note(row, chHat, 60, s == 14 ? kOpenHat : kHat, s % 2 == 0 ? 38 : 20);
        break;
      case Drums::Euclid:
        // The kick uses s%8, so its three hits repeat every half bar, on steps 0, 3, 6, 8, 11 and
        // 14.
        if (kick && EuclidHit(3, 8, s % 8, 0)) p.Note(row, chKick, 60, kKick);
        if (kind != 0 && EuclidHit(2, 16, s, 4)) p.Note(row, chSnare, 60, kClap, 50);
        // The extra percussion is the snare an octave up on its own channel, so it can ring
        // together with the backbeat.
        if (EuclidHit(5, 16, s, 2)) p.Note(row, chPerc, 60 + 12, kSnare, 18);
        if (EuclidHit(11, 16, s, 1)) p.Note(row, chHat, 60, kHat, 30);
        break;
      case Drums::Soft:
        if (kick && (s == 0 || (s == 10 && kind == 2))) p.Note(row, chKick, 60, kKick, 44);
        if (kind != 0 && s == 8) p.Note(row, chSnare, 60, kClap, 30);
        if (s % 4 == 2) p.Note(row, chHat, 60, kHat, 18);
        break;
    }
  }
}

void AddBass(it::Pattern &p, const Plan &plan, const Scale &scale, int bar, int degree) {
  // The root is taken two octaves down and lowered further until it is no higher than six
  // semitones under the key's octave below. With key 52 and degree 0 that is 28; with degree 5 in
  // minor it is 36.
  int root = scale.Note(degree) - 24;
  while (root > scale.key - 12 + 6) root -= 12;
  // Four scale steps up is the fifth of the chord, folded to within an octave above the root.
  int fifth = scale.Note(degree + 4) - 24;
  while (fifth > root + 12) fifth -= 12;
  for (int s = 0; s < 16; ++s) {
    int row = bar * 16 + s;
    switch (plan.bass) {
      case Bass::Octaves:
        if (s % 2 == 0) p.Note(row, chBass, s % 4 == 0 ? root : root + 12, kBass, 56);
        break;
      case Bass::Eighths:
        if (s % 2 == 0) p.Note(row, chBass, s == 12 ? fifth : root, kBass, s % 4 == 0 ? 60 : 44);
        break;
      case Bass::Funky:
        if (s == 0 || s == 3 || s == 6 || s == 10 || s == 11 || s == 14)
          p.Note(row, chBass, s == 11 ? root + 12 : (s == 14 ? fifth : root), kBass, s == 0 ? 62 : 46);
        // The cut at step 8 silences the first note halfway, so the next hit on step 10 sounds
        // apart.
        if (s == 8) p.Cut(row, chBass);
        break;
      case Bass::Long:
        if (s == 0) p.Note(row, chBass, root, kBass, 60);
        if (s == 10) p.Note(row, chBass, fifth, kBass, 40);
        break;
    }
  }
}

void AddChord(it::Pattern &p, const Scale &scale, int bar, int degree, bool arp, bool pad, int kind) {
  // Chord tones folded into one octave above G below middle C.
  int tones[4];
  // Stacked thirds come from every second scale degree and are folded into notes 55..66. Only the
  // first three are sorted and used for both the pad and the arpeggio.
  for (int i = 0; i < 4; ++i) {
    int n = scale.Note(degree + 2 * i);
    while (n >= 67) n -= 12;
    while (n < 55) n += 12;
    tones[i] = n;
  }
  std::sort(tones, tones + 3);
  if (pad) {
    int row = bar * 16;
    // One note per pad channel, struck only at the start of the bar and left to sustain on the
    // looping pad sample; the breakdown plays them louder.
    for (int v = 0; v < 3; ++v) p.Note(row, chPad0 + v, tones[v], kPad, kind == 3 ? 44 : 30);
  }
  if (arp && kind >= 2) {
    static const int kOrder[8] = {0, 1, 2, 4, 5, 4, 2, 1};  // up and back over two octaves
    for (int s = 0; s < 16; ++s) {
      int i = kOrder[s % 8];
      // Indices 3 to 5 of kOrder reuse the three tones an octave up, and the whole figure sounds
      // one more octave higher on the pluck.
      int note = i < 3 ? tones[i] : tones[i - 3] + 12;
      p.Note(bar * 16 + s, chArp, note + 12, kPluck, s % 4 == 0 ? 40 : 26);
    }
  }
}

it::Pattern MakePattern(const Plan &plan, const Scale &scale, const std::vector<Motif> &motif,
                        const std::vector<Motif> &answer, int kind, int half) {
  it::Pattern p;
  // Four 16-step bars fill the default 64-row pattern. The first half takes chords 0..3 and the
  // second half chords 4..7, wrapping if the plan has fewer.
  for (int bar = 0; bar < 4; ++bar) {
    int chordIndex = half * 4 + bar;
    int degree = plan.chords[static_cast<size_t>(chordIndex) % plan.chords.size()];
    AddDrums(p, plan, bar, kind);
    AddBass(p, plan, scale, bar, degree);
    AddChord(p, scale, bar, degree, plan.arp, plan.pad || kind == 3, kind);
  }
  // The lead plays in themes and in the second half of a breakdown; intros never have it.
  if (kind == 1 || kind == 2 || (kind == 3 && half == 1)) {
    // The phrase twice: the motif, then its answer (the variation in the
    // second theme), each over two bars of chords.
    for (int phrase = 0; phrase < 2; ++phrase) {
      // Kind 1 plays the motif twice, while kinds 2 and 3 follow it with the answer.
      const std::vector<Motif> &m = (phrase == 1 && kind != 1) ? answer : motif;
      for (const Motif &n : m) {
        int bar = phrase * 2 + n.step / 16;
        int degree = plan.chords[static_cast<size_t>(half * 4 + bar) % plan.chords.size()];
        // The melody degree is taken relative to the chord of its own bar, then folded into notes
        // 62..84, or one octave higher on the bell.
        int note = scale.Note(degree + n.degree);
        while (note < 62) note += 12;
        while (note > 84) note -= 12;
        int row = phrase * 32 + n.step;
        p.Note(row, chLead, note + (plan.bells ? 12 : 0), plan.bells ? kBell : kLead, 48);
        int end = row + n.length;
        // The cut goes only where no note sits yet, and it is never placed past row 63. A note
        // placed later on that row simply overwrites the cut. The bell is left to ring.
        if (!plan.bells && end < 64 && p.At(end, chLead).note == 0) p.Cut(end, chLead);
      }
    }
  }
  // Everything rings into the next pattern except the lead, which would
  // hold a stray note over the loop.
  return p;
}

}  // namespace

it::Module Compose(const Plan &plan) {
  it::Module m;
  m.title = plan.title;
  m.tempo = plan.tempo;
  m.speed = 6;
  m.mixVolume = plan.mixVolume;
  // One pan value per channel in the channel enum's order: kick, snare, hat, bass, arpeggio, lead,
  // three pads, percussion.
  const uint8_t pan[it::kChannels] = {32, 30, 40, 32, 18, 36, 14, 32, 50, 24};
  std::copy(pan, pan + it::kChannels, m.pan);
  // Soft drum plans get a gentler kick whose sweep starts at 111 Hz instead of 155 Hz.
  m.samples = MakeKit(plan.seed, plan.drums == Drums::Soft ? 0.6 : 1.0);

  Scale scale{plan.key, plan.dorian ? kDorian : kMinor};
  synth::Random rng(plan.seed);
  std::vector<Motif> motif = MakeMotif(rng);
  // Both motifs come from the same generator in turn, so the answer depends on how many draws the
  // motif used.
  std::vector<Motif> answer = MakeMotif(rng);
  // The answer opens like the motif, so the tune is recognisable.
  for (size_t i = 0; i < answer.size() && i < motif.size() && motif[i].step < 8; ++i) answer[i] = motif[i];

  std::map<int, int> patternOf;
  for (int kind : plan.form)
    for (int half = 0; half < 2; ++half) {
      // Each (kind, half) pair is built once and then reused by index. The form {0, 1, 1, 2} makes
      // six patterns and the orders 0, 1, 2, 3, 2, 3, 4, 5.
      int key = kind * 2 + half;
      if (!patternOf.count(key)) {
        patternOf[key] = static_cast<int>(m.patterns.size());
        m.patterns.push_back(MakePattern(plan, scale, motif, answer, kind, half));
      }
      m.orders.push_back(static_cast<uint8_t>(patternOf[key]));
    }
  return m;
}

}  // namespace music
