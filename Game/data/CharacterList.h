// The drivers: the built-in characters of Data\characters.txt followed by the
// player's custom characters.
//
// A character names its five parts, its neon colour and the nineteen values
// that shape how it drives when the computer steers it. The built-in ones keep
// the indices their IDs give; the saved-games list appends the custom ones in
// the order it reads them, and each record's id is its index in this list.
#pragma once
#include <cstdio>
#include <vector>

#include "Platform/types.h"

// How a character drives under computer control. Holds are in seconds, the
// look-around box and ranges in arena units, angles as cosines; the modifiers
// divide the pull of what the driver sees, so they must not be zero.
struct DriverValues {
  f32 turnMin = 0.0f;               // shortest turn
  f32 boostTurnMin = 0.0f;          // shortest turn while boosting
  f32 boostHoldMin = 0.0f;          // shortest boost
  f32 side = 0.0f;                  // half width of the look-around box
  f32 forward = 0.0f;               // its reach ahead
  f32 backward = 0.0f;              // its reach behind
  f32 maxDist = 0.0f;               // range of every influence
  f32 edgeModifier = 0.0f;          // divides the pull of arena edges
  f32 neonModifier = 0.0f;          // divides the pull of trail walls
  f32 playerModifier = 0.0f;        // divides the pull of vehicles
  f32 attackModifier = 0.0f;
  f32 attackPointDistance = 0.0f;   // steps ahead of a target that it aims at
  f32 behindAngle = 0.0f;           // separates a pull from ahead from one behind
  f32 ignoreAngle = 0.0f;           // edges and walls further round are ignored
  f32 magnitude = 0.0f;             // pull needed ahead before it swerves
  f32 behindMagnitude = 0.0f;       // pull needed behind
  f32 boostMagnitude = 0.0f;
  f32 boostBehindMagnitude = 0.0f;
  f32 boostBehindAngle = 0.0f;
};
static_assert(sizeof(DriverValues) == 76, "nineteen f32 in a row");

// Stored byte for byte at the start of a saved game, so its layout is fixed.
struct CharacterInfo {
  char name[64] = {};
  char description[256] = {};
  i32 chassisId = 0;
  i32 shieldId = 0;  // 1337: no shield
  i32 engineId = 0;
  i32 fluxDriveId = 0;
  i32 neonId = 0;
  u8 red = 0;
  u8 green = 0;
  u8 blue = 0;
  u8 alpha = 0;
  i32 id = 0;      // index in the characters list
  i32 custom = 0;  // 1 for the player's own characters
  DriverValues driver;
};
static_assert(sizeof(CharacterInfo) == 428, "character record as stored in a saved game");

class CcharacterList {
 public:
  // Reads Data\characters.txt and becomes the instance GetCharacters returns.
  CcharacterList();
  ~CcharacterList();
  CcharacterList(const CcharacterList &) = delete;
  CcharacterList &operator=(const CcharacterList &) = delete;

  // Reads the catalogue from an open file into the list (sized to the file's
  // open tags). 1, or 0 after one box: a word that cannot be read, a name or
  // description too long for its field, or a record without ID or whose ID
  // lies outside the list.
  int ReadCharacter(FILE *file);

  // Sets the record's id to the current count and appends a copy, returning
  // its index; -1 and nothing added when a character of the same name (case
  // counts) is already in the list.
  int AddCustom(CharacterInfo &character);

  // Removes the entry at the record's id; later entries move down and take
  // their new index as id. 0 when the id is not an index of the list.
  int Erase(const CharacterInfo &character);

  std::vector<CharacterInfo> characters;
};

// The list built at start-up (null before it and after its end).
CcharacterList *GetCharacters();
