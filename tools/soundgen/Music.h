// The game's music: a sample kit synthesised here and a small composer that
// turns a plan (key, tempo, chords, style) into an Impulse Tracker module.
#pragma once
#include <cstdint>
#include <vector>

#include "ItWriter.h"

namespace music {

enum class Drums { FourFloor, Breakbeat, Funk, Euclid, Soft };
enum class Bass { Octaves, Eighths, Funky, Long };

struct Plan {
  const char *title;
  int key;    // MIDI note of the tonic, e.g. 52 for E
  bool dorian;  // else natural minor
  int tempo;
  uint32_t seed;
  std::vector<int> chords;  // eight scale degrees (0..6), one a bar
  Drums drums;
  Bass bass;
  bool arp;
  bool pad;
  bool bells;  // lead on the bell instead of the synth lead
  int mixVolume;
  // Section kinds in play order: 0 intro, 1 theme, 2 theme with arps and
  // variation, 3 breakdown (no kick).
  std::vector<int> form;
};

it::Module Compose(const Plan &plan);

}  // namespace music
