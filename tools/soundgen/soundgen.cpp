// Writes the game's sounds and music into a folder (the run folder's
// "sounds"): engine loops, menu and race effects as WAV or Ogg Vorbis, the
// tracker modules as ".it", and the two music streams, composed like the
// modules and rendered to Ogg Vorbis.
//
//   brind_soundgen <output folder>
#include <sndfile.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ItWriter.h"
#include "Music.h"
#include "Synth.h"

using synth::kPi;

namespace {

// Every sound and both rendered streams use this rate, and Buffer sizes its results from it.
constexpr int kRate = 44100;

// The output folder, set by main before any file is written and prefixed to every name.
std::string gOut;

// Declared here because WriteSound calls it after closing an Ogg file.
bool PinOggSerial(const std::string &path);

bool WriteSound(const char *name, const std::vector<float> &pcm, int channels, bool ogg) {
  std::string path = gOut + "/" + name;
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = channels;
  info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // On failure sf_open returns null, and sf_strerror(nullptr) reports the reason for that failed
  // open.
  SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) {
    std::fprintf(stderr, "soundgen: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  if (ogg) {
    // Vorbis quality on libsndfile's 0..1 scale; the WAV files are plain 16-bit PCM and need no
    // setting.
    double quality = 0.5;
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  // The Vorbis encoder takes stack in proportion to each write: keep them small.
  sf_count_t frames = static_cast<sf_count_t>(pcm.size()) / channels;
  bool ok = true;
  // Writes at most 4096 frames per call. The loop stops at the first short write, and that failure
  // is returned after the file is closed.
  for (sf_count_t at = 0; at < frames && ok; at += 4096) {
    sf_count_t n = std::min<sf_count_t>(4096, frames - at);
    ok = sf_writef_float(f, pcm.data() + at * channels, n) == n;
  }
  sf_close(f);
  // The serial is rewritten only after sf_close, so the file on disk is complete when it is read
  // back.
  return ok && (!ogg || PinOggSerial(path));
}

// libsndfile numbers each Ogg stream at random; a fixed number (and the page
// checksums that cover it) makes the build give the same bytes every time.
bool PinOggSerial(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  uint32_t table[256];
  // Builds the table for Ogg's page checksum, a CRC-32 computed most significant bit first with a
  // zero start value and no final inversion.
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    table[i] = r;
  }
  size_t at = 0;
  // An Ogg page has a 27-byte header starting with "OggS", and byte 26 gives the number of lacing
  // values that follow.
  while (at + 27 <= bytes.size() && std::equal(bytes.begin() + at, bytes.begin() + at + 4, "OggS")) {
    size_t segments = bytes[at + 26];
    if (at + 27 + segments > bytes.size()) return false;
    size_t size = 27 + segments;
    // The lacing values add up to the body length. A page with values 255, 255 and 10 spans 27 + 3
    // + 520 = 550 bytes.
    for (size_t i = 0; i < segments; ++i) size += bytes[at + 27 + i];
    if (at + size > bytes.size()) return false;
    // The same serial goes on every page, at header bytes 14..17, so the pages still form a single
    // stream.
    const uint8_t serial[4] = {0x42, 0x52, 0x4D, 0x52};
    std::copy(serial, serial + 4, bytes.begin() + at + 14);
    // The checksum field must be zero while the checksum is computed over the whole page, header
    // and body. The result is then stored little-endian in those same four bytes.
    std::fill(bytes.begin() + at + 22, bytes.begin() + at + 26, 0);
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[at + i]) & 0xFF];
    for (int i = 0; i < 4; ++i) bytes[at + 22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    at += size;
  }
  // If anything is left over or the pages overrun, the file is left as libsndfile wrote it and
  // false is returned.
  if (at != bytes.size()) return false;
  f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // A failing close counts as failure too, since buffered bytes may only reach the disk then.
  return std::fclose(f) == 0 && ok;
}

bool WriteBytes(const char *name, const std::vector<uint8_t> &bytes) {
  std::string path = gOut + "/" + name;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::vector<float> Buffer(double seconds, int channels = 1) {
  // Frames are rounded down before the channel count is applied, so a stereo buffer always holds
  // whole interleaved frames: 0.09 s gives 3969 frames.
  return std::vector<float>(static_cast<size_t>(seconds * kRate) * channels, 0.0f);
}

// Engine loop for vehicle slot `slot` (1..8): each slot its own pitch, so
// the cars can be told apart. Every partial makes whole cycles in the two
// seconds, and the rumble is filtered round the loop twice, so it repeats
// without a seam.
std::vector<float> EngineLoop(int slot) {
  const double seconds = 2.0;
  std::vector<float> pcm = Buffer(seconds);
  const size_t n = pcm.size();
  // The seed is 100+slot, so each slot gets its own phases and rumble noise, and each run the same
  // ones.
  synth::Random rng(100 + slot);
  // Half-hertz steps keep every partial whole in the loop.
  double base = std::round(2.0 * 41.0 * std::pow(2.0, (slot - 1) * 2.0 / 12.0)) / 2.0;
  double phases[16];
  // All 16 phases are drawn so the sequence of random draws stays fixed, but only entries 1..14
  // are used below.
  for (double &p : phases) p = rng.Unit() * 2 * kPi;
  std::vector<double> noise(n);
  for (double &v : noise) v = rng.Signed();
  synth::OnePoleLowPass lp;
  lp.SetCutoff(base * 3.0, kRate);
  std::vector<double> rumble(n);
  // The second pass starts from the filter state left at the end of the first pass, so sample 0
  // follows smoothly from the last sample when the loop wraps.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) rumble[i] = lp.Step(noise[i]);
  double firing = base / 2.0;  // four-stroke: a pulse every other turn
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = 0.0;
    for (int k = 1; k <= 14; ++k) {
      // Partials fall off as k^-0.9, with the second one raised by 20%.
      double amp = (k == 2 ? 1.2 : 1.0) / std::pow(k, 0.9);
      v += amp * std::sin(2 * kPi * base * k * t + phases[k]);
    }
    double pulse = 0.75 + 0.25 * std::sin(2 * kPi * firing * t);
    // tanh softly limits the sum of tone and rumble before it is normalised to 0.7.
    pcm[i] = static_cast<float>(std::tanh(v * 0.45 * pulse + rumble[i] * 2.5));
  }
  synth::Normalise(pcm, 0.7);
  return pcm;
}

// The local driver's own hum: a turbine whine over a low drone.
std::vector<float> EngineHum() {
  std::vector<float> pcm = Buffer(2.0);
  for (size_t i = 0; i < pcm.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Every frequency here, 1320.5 Hz included, completes a whole number of cycles in the two
    // seconds.
    double drone = std::sin(2 * kPi * 55 * t) + 0.5 * std::sin(2 * kPi * 110 * t) + 0.25 * std::sin(2 * kPi * 165 * t);
    double whine = 0.12 * std::sin(2 * kPi * 880 * t + 0.8 * std::sin(2 * kPi * 3 * t)) +
                   0.06 * std::sin(2 * kPi * 1320.5 * t);
    pcm[i] = static_cast<float>(std::tanh(drone * 0.5) + whine);
  }
  synth::Normalise(pcm, 0.6);
  return pcm;
}

std::vector<float> Button() {
  std::vector<float> pcm = Buffer(0.09);
  for (size_t i = 0; i < pcm.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Two tones an octave apart, the higher one fading faster, make a short click of about 90 ms.
    double tone = std::sin(2 * kPi * 1750 * t) * synth::Percussive(t, 0.001, 0.018) +
                  0.6 * std::sin(2 * kPi * 875 * t) * synth::Percussive(t, 0.001, 0.03);
    pcm[i] = static_cast<float>(tone);
  }
  synth::FadeEnds(pcm, 1, 32);
  synth::Normalise(pcm, 0.7);
  return pcm;
}

std::vector<float> Beep(double hz, double seconds) {
  std::vector<float> pcm = Buffer(seconds);
  for (size_t i = 0; i < pcm.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The envelope rises over 5 ms and falls over the last 40 ms, reaching zero at the end of the
    // buffer.
    double env = std::fmin(1.0, t / 0.005) * std::fmin(1.0, (seconds - t) / 0.04);
    pcm[i] = static_cast<float>(synth::Square(std::fmod(hz * t, 1.0), hz, 6000) * env);
  }
  synth::Normalise(pcm, 0.6);
  return pcm;
}

// Two-tone alarm with a tremolo.
std::vector<float> Warning() {
  std::vector<float> pcm = Buffer(1.6);
  double phase = 0.0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Switches between 660 and 880 Hz every 0.2 s, four times each. Phase is accumulated so the
    // switch does not jump, and a 12 Hz tremolo swings the level by ±20%.
    double hz = static_cast<int>(t / 0.2) % 2 == 0 ? 660.0 : 880.0;
    phase += hz / kRate;
    double env = std::fmin(1.0, t / 0.01) * std::fmin(1.0, (1.6 - t) / 0.1);
    double v = synth::Saw(std::fmod(phase, 1.0), hz, 5000) * (0.8 + 0.2 * std::sin(2 * kPi * 12 * t));
    pcm[i] = static_cast<float>(v * env);
  }
  synth::Normalise(pcm, 0.75);
  return pcm;
}

// Brass: a saw whose filter opens with each note, two slightly detuned
// players per part, left and right.
void Brass(std::vector<float> &pcm, double start, double length, int note, double level) {
  double hz = synth::NoteHz(note);
  for (int player = 0; player < 2; ++player) {
    double detune = player == 0 ? 0.997 : 1.003;
    synth::OnePoleLowPass lp1, lp2;
    double phase = 0.0;
    // Each part writes interleaved stereo, with player 0 on the left slightly flat and player 1 on
    // the right slightly sharp. It runs 0.3 s past its length for the release and stops at the end
    // of the buffer.
    size_t from = static_cast<size_t>(start * kRate);
    size_t to = std::min(pcm.size() / 2, static_cast<size_t>((start + length + 0.3) * kRate));
    for (size_t i = from; i < to; ++i) {
      double t = static_cast<double>(i - from) / kRate;
      // The envelope has a 30 ms attack, then settles from 1.0 toward 0.85 while held, then decays
      // with an 80 ms time constant after length.
      double env = t < 0.03 ? t / 0.03 : (t < length ? 0.85 + 0.15 * std::exp(-(t - 0.03) / 0.1) : 0.85 * std::exp(-(t - length) / 0.08));
      // The cutoff follows the envelope at 1.5 to 6.5 times the note's frequency; for note 72 at
      // full level that is about 3.4 kHz.
      lp1.SetCutoff(hz * (1.5 + 5.0 * env), kRate);
      lp2.SetCutoff(hz * (1.5 + 5.0 * env), kRate);
      phase += hz * detune / kRate;
      double v = lp2.Step(lp1.Step(synth::Saw(std::fmod(phase, 1.0), hz, 9000))) * env * level;
      pcm[2 * i + static_cast<size_t>(player)] += static_cast<float>(v);
    }
  }
}

std::vector<float> Fanfare() {
  std::vector<float> pcm = Buffer(3.4, 2);
  // A rising call, then the held chord.
  Brass(pcm, 0.00, 0.14, 67, 0.8);
  Brass(pcm, 0.16, 0.14, 67, 0.8);
  Brass(pcm, 0.32, 0.14, 67, 0.8);
  Brass(pcm, 0.48, 0.45, 72, 1.0);
  Brass(pcm, 0.96, 0.20, 67, 0.8);
  Brass(pcm, 1.18, 0.20, 72, 0.9);
  // The final chord and its low C all start at 1.40 s and run 1.6 s, so their release ends within
  // the 3.4 s buffer.
  for (int note : {72, 76, 79, 84}) Brass(pcm, 1.40, 1.6, note, 0.7);
  Brass(pcm, 1.40, 1.6, 48, 0.8);
  synth::FadeEnds(pcm, 2, 256);
  synth::Normalise(pcm, 0.85);
  return pcm;
}

// A crowd booing: many voiced "oo"s, each its own pitch falling, through
// two formants, with breath noise, spread across the stereo field.
std::vector<float> Boo() {
  const double seconds = 2.6;
  std::vector<float> pcm = Buffer(seconds, 2);
  synth::Random rng(77);
  const size_t n = pcm.size() / 2;
  for (int voice = 0; voice < 28; ++voice) {
    // Each voice draws six values here, then a formant centre for each filter. The inner loop
    // draws noise too, so every voice's numbers depend on all the voices before it.
    double pitch = 95.0 + rng.Unit() * 110.0;
    double onset = rng.Unit() * 0.35;
    double length = 1.4 + rng.Unit() * 0.8;
    double pan = rng.Unit();
    double vibRate = 4.0 + rng.Unit() * 2.0;
    synth::StateVariable f1, f2;
    f1.Set(330 + rng.Unit() * 60, 6.0, kRate);
    f2.Set(820 + rng.Unit() * 120, 8.0, kRate);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / kRate - onset;
      // Silent samples outside the voice are skipped, so the filters and phase only run while the
      // voice sounds; a voice that runs past the end is simply cut at n.
      if (t < 0 || t > length + 0.2) continue;
      double env = std::fmin(1.0, t / 0.15) * (t < length ? 1.0 : std::exp(-(t - length) / 0.06));
      // The pitch falls 12% over the voice's length, with a 1% vibrato at 4..6 Hz.
      double hz = pitch * (1.0 - 0.12 * t / length) * (1.0 + 0.01 * std::sin(2 * kPi * vibRate * t));
      phase += hz / kRate;
      double glottal = synth::Saw(std::fmod(phase, 1.0), hz, 3000) + rng.Signed() * 0.15;
      f1.Step(glottal);
      f2.Step(glottal);
      double v = (f1.band() + 0.4 * f2.band()) * env * 0.1;
      // Linear pan: a pan of 0 sends the voice to the left channel only.
      pcm[2 * i] += static_cast<float>(v * (1.0 - pan));
      pcm[2 * i + 1] += static_cast<float>(v * pan);
    }
  }
  synth::FadeEnds(pcm, 2, 512);
  synth::Normalise(pcm, 0.8);
  return pcm;
}

// An impact: a thump, a crack and a metallic ring.
std::vector<float> Hit(uint32_t seed) {
  std::vector<float> pcm = Buffer(0.6);
  synth::Random rng(seed);
  synth::StateVariable crack;
  crack.Set(2200, 1.2, kRate);
  double phase = 0.0;
  const double ring[] = {523.0, 1307.0, 2291.0, 3417.0};
  for (size_t i = 0; i < pcm.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The thump's pitch falls from 110 Hz to 40 Hz with a 30 ms time constant.
    phase += (40.0 + 70.0 * std::exp(-t / 0.03)) / kRate;
    double thump = std::sin(2 * kPi * phase) * synth::Percussive(t, 0.001, 0.09);
    crack.Step(rng.Signed());
    double noise = crack.band() * synth::Percussive(t, 0.0005, 0.025);
    double metal = 0.0;
    // Each ring partial decays faster than the one below it: 180, 90, 60 and 45 ms.
    for (int k = 0; k < 4; ++k) metal += std::sin(2 * kPi * ring[k] * t) * synth::Percussive(t, 0.001, 0.18 / (k + 1));
    pcm[i] = static_cast<float>(std::tanh(thump * 1.4 + noise * 1.2 + metal * 0.25));
  }
  synth::FadeEnds(pcm, 1, 64);
  synth::Normalise(pcm, 0.9);
  return pcm;
}

// An explosion: a falling boom under noise whose filter closes, with crackle.
std::vector<float> Explosion(uint32_t seed) {
  std::vector<float> pcm = Buffer(2.4);
  synth::Random rng(seed);
  synth::OnePoleLowPass lp1, lp2;
  double phase = 0.0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The noise filter closes from 5300 Hz toward 300 Hz while the boom falls from 85 Hz to 25 Hz.
    double cutoff = 300.0 + 5000.0 * std::exp(-t / 0.15);
    lp1.SetCutoff(cutoff, kRate);
    lp2.SetCutoff(cutoff, kRate);
    double noise = lp2.Step(lp1.Step(rng.Signed())) * synth::Percussive(t, 0.004, 0.55);
    phase += (25.0 + 60.0 * std::exp(-t / 0.2)) / kRate;
    double boom = std::sin(2 * kPi * phase) * synth::Percussive(t, 0.002, 0.45);
    // The chance of a crackle click starts at 0.2% per sample and falls with a 0.6 s time
    // constant. The draws depend on earlier outcomes, so the seed fixes the whole sequence.
    double crackle = rng.Unit() < 0.002 * std::exp(-t / 0.6) ? rng.Signed() : 0.0;
    pcm[i] = static_cast<float>(std::tanh(noise * 3.0 + boom * 1.2 + crackle));
  }
  synth::FadeEnds(pcm, 1, 256);
  synth::Normalise(pcm, 0.9);
  return pcm;
}

// Plays a module once through libxmp and returns stereo floats.
bool RenderModule(const std::vector<uint8_t> &module, std::vector<float> &pcm) {
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module_from_memory(ctx, module.data(), static_cast<long>(module.size())) != 0) {
    xmp_free_context(ctx);
    return false;
  }
  // The flags argument is 0, so the mixer uses libxmp's defaults at 44100 Hz.
  xmp_start_player(ctx, kRate, 0);
  std::vector<int16_t> chunk(4096 * 2);
  pcm.clear();
  // The size is given in bytes, 16384, which is 4096 stereo frames. A loop count of 1 makes
  // play_buffer return nonzero once the module has played through once, which ends the loop.
  while (xmp_play_buffer(ctx, chunk.data(), static_cast<int>(chunk.size() * 2), 1) == 0)
    for (int16_t v : chunk) pcm.push_back(v / 32768.0f);
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  // Empty output counts as a failure, which also covers a module that ends at once.
  return !pcm.empty();
}

bool WriteModule(const char *name, const music::Plan &plan) {
  // The module is written as bytes for the game to play itself, without rendering.
  return WriteBytes(name, it::Write(music::Compose(plan)));
}

bool WriteStream(const char *name, const music::Plan &plan) {
  std::vector<float> pcm;
  if (!RenderModule(it::Write(music::Compose(plan)), pcm)) return false;
  // Normalising to 0.89 leaves headroom before the lossy Vorbis encode.
  synth::Normalise(pcm, 0.89);
  return WriteSound(name, pcm, 2, true);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brind_soundgen <output folder>\n");
    return 2;
  }
  // Must be set before the first write, since every path is built from it.
  gOut = argv[1];
  bool ok = true;
  // Writes engine1.ogg to engine8.ogg, one mono loop per vehicle slot.
  for (int slot = 1; slot <= 8; ++slot) {
    char name[32];
    std::snprintf(name, sizeof name, "engine%d.ogg", slot);
    // &= keeps going after a failure, so every file is still attempted and the exit code reports
    // whether any failed.
    ok &= WriteSound(name, EngineLoop(slot), 1, true);
  }
  ok &= WriteSound("engine.wav", EngineHum(), 1, false);
  ok &= WriteSound("button.wav", Button(), 1, false);
  ok &= WriteSound("lightbeep1.wav", Beep(880, 0.22), 1, false);
  ok &= WriteSound("lightbeep2.wav", Beep(1760, 0.7), 1, false);
  ok &= WriteSound("warning.ogg", Warning(), 1, true);
  ok &= WriteSound("fanfare.wav", Fanfare(), 2, false);
  ok &= WriteSound("boo.wav", Boo(), 2, false);
  ok &= WriteSound("playerhit2d.ogg", Hit(11), 1, true);
  ok &= WriteSound("playerhit3d.ogg", Hit(12), 1, true);
  ok &= WriteSound("death2d.ogg", Explosion(21), 1, true);
  ok &= WriteSound("death3d.ogg", Explosion(22), 1, true);

  using music::Bass;
  using music::Drums;
  // The intro camera's groove.
  ok &= WriteModule("groove.it", {"Groove", 57, true, 112, 1, {0, 3, 0, 3, 5, 6, 4, 0}, Drums::Funk,
                                  Bass::Funky, false, true, false, 40, {0, 1, 1, 2}});
  // Level "Brindlemoor".
  ok &= WriteModule("ung.it", {"Ung", 52, false, 140, 2, {0, 5, 6, 4, 0, 5, 2, 6}, Drums::FourFloor,
                               Bass::Octaves, true, true, false, 44, {0, 1, 2, 3, 1, 2}});
  // Level "Affine Space".
  ok &= WriteModule("laser_an.it", {"Laser Anthem", 50, false, 150, 3, {0, 5, 2, 6, 0, 5, 2, 4},
                                    Drums::Breakbeat, Bass::Eighths, true, false, false, 44, {0, 2, 1, 3, 2, 2}});
  // Level "Euclidean Space": mixed hotter than the rest.
  ok &= WriteModule("focus4.it", {"Focus Four", 54, true, 128, 4, {0, 5, 2, 6, 3, 5, 6, 4}, Drums::Euclid,
                                  Bass::Eighths, true, true, true, 72, {0, 1, 2, 3, 2}});
  // The credits.
  ok &= WriteModule("drowning.it", {"Drowning", 48, false, 84, 5, {0, 5, 2, 6, 0, 3, 4, 4}, Drums::Soft,
                                    Bass::Long, false, true, true, 44, {3, 1, 2, 1}});
  // The menus.
  ok &= WriteStream("beat_pimping.ogg", {"Beat Pimping", 55, true, 92, 6, {0, 3, 5, 4, 0, 3, 2, 4},
                                         Drums::Breakbeat, Bass::Funky, false, true, true, 48, {0, 1, 2, 1, 3, 2}});
  // Level "World Space".
  ok &= WriteStream("brindlemoor.ogg", {"Brindlemoor", 59, false, 136, 7, {0, 5, 2, 6, 0, 5, 3, 4},
                                        Drums::FourFloor, Bass::Octaves, true, true, false, 48, {0, 1, 2, 3, 1, 2}});
  // Returns 0 only if every file was written; usage errors returned 2 above.
  return ok ? 0 : 1;
}
