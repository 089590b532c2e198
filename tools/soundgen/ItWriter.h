// Writes Impulse Tracker modules (".it"), sample mode (no instruments),
// 16-bit signed samples, packed patterns.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace it {

constexpr int kChannels = 10;
constexpr uint8_t kNoteCut = 254;
constexpr uint8_t kNoteOff = 255;

struct Sample {
  std::string name;
  std::vector<int16_t> pcm;  // mono
  uint32_t c5Speed = 44100;  // playback rate of note C-5
  bool loop = false;
  uint32_t loopBegin = 0, loopEnd = 0;
  uint8_t volume = 64;  // 0..64
};

struct Cell {
  uint8_t note = 0;    // 0 = empty, 1..120 = note + 1 (so C-0 is 1), or kNoteCut / kNoteOff
  uint8_t sample = 0;  // 1-based, 0 = none
  int8_t volume = -1;  // 0..64, -1 = none
  uint8_t command = 0, parameter = 0;
};

struct Pattern {
  int rows = 64;
  std::vector<Cell> cells = std::vector<Cell>(64 * kChannels);
  Cell &At(int row, int channel) { return cells[static_cast<size_t>(row * kChannels + channel)]; }
  // Places MIDI-style note n (60 = middle C, heard as C-5) on a cell.
  void Note(int row, int channel, int note, int sample, int volume = -1) {
    Cell &c = At(row, channel);
    c.note = static_cast<uint8_t>(note + 1);
    c.sample = static_cast<uint8_t>(sample);
    c.volume = static_cast<int8_t>(volume);
  }
  void Cut(int row, int channel) { At(row, channel).note = kNoteCut; }
};

struct Module {
  std::string title;
  int speed = 6;    // ticks per row
  int tempo = 125;  // with speed 6 and 4 rows a beat, the beats per minute
  int mixVolume = 48;
  uint8_t pan[kChannels] = {};  // 0..64, 32 = centre
  std::vector<Sample> samples;
  std::vector<Pattern> patterns;
  std::vector<uint8_t> orders;
};

std::vector<uint8_t> Write(const Module &module);

}  // namespace it
