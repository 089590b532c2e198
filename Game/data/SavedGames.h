// The player's custom characters, each kept in its own file in .\Saved Games.
//
// A file holds the size word 484 and one SavedGame record, byte for byte as in
// memory (little-endian), 488 bytes in all. Its name is the character's name
// written as two lowercase hexadecimal digits per byte, then ".bmor": Ace is
// "416365.bmor". At start-up every such file is read in name order and its
// character appended to the characters list; the front end creates, saves and
// deletes characters through this list.
//
// A saved character is the player's progress: files are replaced through a
// temporary file so a crash mid-save keeps the old one, and a record handed
// to Save or Delete must still be the one the list holds (same place, id and
// name) before any file or list is touched.
#pragma once
#include <bit>
#include <cstddef>
#include <vector>

#include "Game/data/CharacterList.h"
#include "Platform/types.h"

static_assert(std::endian::native == std::endian::little, "saved games are stored as in memory, little-endian");

struct SavedGame {
  CharacterInfo character;  // equipped part ids, colour, id in the characters list, custom 1
  u32 size = 0;             // 484 when written
  u32 listIndex = 0;        // index in the saved-games list
  u32 reserved[2] = {};     // cleared when the record is repaired
  u32 cash = 0;
  u8 kept[16] = {};
  // Bit n set: the part with id n is owned.
  u32 ownedChassis = 0;
  u32 ownedEngines = 0;
  u32 ownedShields = 0;
  u32 ownedFluxDrives = 0;
  u32 ownedNeons = 0;

  SavedGame() = default;  // all zero
};
static_assert(sizeof(SavedGame) == 484, "saved-game record size");
static_assert(offsetof(SavedGame, size) == 428 && offsetof(SavedGame, cash) == 444 &&
                  offsetof(SavedGame, kept) == 448 && offsetof(SavedGame, ownedChassis) == 464 &&
                  offsetof(SavedGame, ownedNeons) == 480,
              "saved-game record layout");

class CsavedGames {
 public:
  // Reads .\Saved Games\*.bmor in name order (creating the folder when it is
  // missing) and becomes the instance GetSavedGames returns. Unreadable files,
  // files of the wrong size and characters whose name is already taken are
  // skipped.
  CsavedGames();
  ~CsavedGames();
  CsavedGames(const CsavedGames &) = delete;
  CsavedGames &operator=(const CsavedGames &) = delete;

  // Reads one file: 1 when the size word was 484 and a whole record followed.
  // The name and description are cut to their fields and the record is
  // repaired (Validate).
  int ReadFile(const char *path, SavedGame &record);

  // Resets a record whose equipment is not owned or does not fit its chassis
  // (or names a part the catalogue lacks): chassis, engine, flux drive and
  // neon 0, no shield, nothing owned, cash 0. Name, colour and driver values
  // stay.
  void Validate(SavedGame &record);

  // Appends the record and its character (custom 1). The character's index,
  // or 0 when its name is already taken.
  int Add(SavedGame &record);

  // Writes the record's file (size field set to 484). 1 when every byte
  // reached the disk; on failure the previous file is kept as it was.
  int WriteFile(SavedGame &record);

  // A new character: takes the first character's driver values, refuses a
  // name already in the characters list before writing anything, writes the
  // file and adds it. The character's index, or 0.
  int SaveNew(SavedGame &record);

  // Stores an edited record in its file, then over its list entry and its
  // character. 1, or 0 when the record is not the one at its list index or
  // the file could not be written; on 0 the list, the characters and the
  // file are all as they were.
  int Save(SavedGame &record);

  // Removes the record's file, character and list entry; later records and
  // characters move down together. 1, or 0 when the record is not the one at
  // its list index.
  int Delete(const SavedGame &record);

  std::vector<SavedGame> games;

 private:
  bool IsListed(const SavedGame &record) const;
};

// The list built at start-up (null before it and after its end).
CsavedGames *GetSavedGames();

// The two lowercase hexadecimal digits of a byte, high digit first.
void HexNibbles(u8 byte, char digits[2]);

// Appends the name (at most its first 63 characters) in hexadecimal to the
// NUL-terminated path in a buffer of limit bytes. 1, or 0 with the path
// unchanged when it would not fit.
int AppendHexName(char *path, const char *name, u32 limit);
