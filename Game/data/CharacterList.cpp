/*
 * Builds the global character list from Data\characters.txt. The constructor registers itself as
 * the instance GetCharacters returns. It then sizes the vector to the number of "<CHARACTER>" tags
 * and hands CtagReader::ReadRecords three things: a defaults record, a per-key setter and a
 * validity test. kDriverKeys maps each driver key to its DriverValues member, so the setter needs
 * one loop instead of nineteen branches. AddCustom and Erase keep every entry's id equal to its
 * index in the vector.
 */
#include "Game/data/CharacterList.h"

#include <cstring>
#include <string>

#include "Game/data/TagReader.h"
#include "Platform/files.h"
#include "Platform/messagebox.h"

namespace {

CcharacterList *g_characters = nullptr;

struct DriverKey {
  const char *key;
  f32 DriverValues::*field;
};

const DriverKey kDriverKeys[] = {
    {"TURN_MIN", &DriverValues::turnMin},
    {"BOOST_TURN_MIN", &DriverValues::boostTurnMin},
    {"BOOST_HOLD_MIN", &DriverValues::boostHoldMin},
    {"SIDE", &DriverValues::side},
    {"FORWARD", &DriverValues::forward},
    {"BACKWARD", &DriverValues::backward},
    {"MAX_DIST", &DriverValues::maxDist},
    {"EDGE_MODIFIER", &DriverValues::edgeModifier},
    {"NEON_MODIFIER", &DriverValues::neonModifier},
    {"PLAYER_MODIFIER", &DriverValues::playerModifier},
    {"ATTACK_MODIFIER", &DriverValues::attackModifier},
    {"ATTACK_POINT_DISTANCE", &DriverValues::attackPointDistance},
    {"BEHIND_ANGLE", &DriverValues::behindAngle},
    {"IGNORE_ANGLE", &DriverValues::ignoreAngle},
    {"MAGNITUDE", &DriverValues::magnitude},
    {"BEHIND_MAGNITUDE", &DriverValues::behindMagnitude},
    {"BOOST_MAGNITUDE", &DriverValues::boostMagnitude},
    {"BOOST_BEHIND_MAGNITUDE", &DriverValues::boostBehindMagnitude},
    {"BOOST_BEHIND_ANGLE", &DriverValues::boostBehindAngle},
};

// The int is narrowed modulo 256, so a value of 300 becomes 44 rather than being clamped.
u8 ColourByte(const std::string &value) { return static_cast<u8>(CtagReader::ToInt(value)); }

}  // namespace

CcharacterList *GetCharacters() { return g_characters; }

CcharacterList::CcharacterList() {
  // The global is set before the file is opened, so a missing file still leaves a registered
  // instance with an empty list.
  g_characters = this;
  FileHandle file = OpenFileHandle("Data\\characters.txt", "rt");
  if (!file) {
    ShowMessageBox("Character data not found.", "ERROR");
    return;
  }
  // The list already holds one default record per opening tag before any record is read.
  characters.assign(CountTags(file.get(), "<CHARACTER>"), CharacterInfo{});
  ReadCharacter(file.get());
}

CcharacterList::~CcharacterList() {
  // The global is cleared only while it still points here, so destroying some other list cannot
  // unregister the live one.
  if (g_characters == this) g_characters = nullptr;
}

int CcharacterList::ReadCharacter(FILE *file) {
  // Every field starts over at each record, the custom flag and the driver
  // values included, so nothing leaks from one character into the next.
  CharacterInfo defaults;
  defaults.chassisId = -1;
  defaults.shieldId = -1;
  defaults.engineId = -1;
  defaults.fluxDriveId = -1;
  defaults.neonId = -1;
  defaults.alpha = 255;
  defaults.id = -1;
  // Returns null when the entry was applied, or the text of the error box. A key matching nothing,
  // driver keys included, is ignored.
  auto set = [](CharacterInfo &r, const std::string &key, const std::string &value) -> const char * {
    if (CtagReader::SameText(key, "NAME")) {
      if (!CtagReader::CopyField(r.name, sizeof r.name, value, true)) return "Character name too large.";
    } else if (CtagReader::SameText(key, "DESCRIPTION")) {
      if (!CtagReader::CopyField(r.description, sizeof r.description, value, true))
        return "Character descrition too large.";
    } else if (CtagReader::SameText(key, "CHASSIS_ID")) r.chassisId = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "SHIELD_ID")) r.shieldId = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "ENGINE_ID")) r.engineId = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "FLUX_ID")) r.fluxDriveId = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "NEON_ID")) r.neonId = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "COLOR_RED")) r.red = ColourByte(value);
    else if (CtagReader::SameText(key, "COLOR_GREEN")) r.green = ColourByte(value);
    else if (CtagReader::SameText(key, "COLOR_BLUE")) r.blue = ColourByte(value);
    else if (CtagReader::SameText(key, "ID")) r.id = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "CUSTOM")) r.custom = CtagReader::ToInt(value);
    else {
      for (const DriverKey &d : kDriverKeys) {
        if (CtagReader::SameText(key, d.key)) {
          // The pointer to member writes the matching float, so "SIDE = 2.5" sets r.driver.side to
          // 2.5.
          r.driver.*d.field = CtagReader::ToFloat(value);
          break;
        }
      }
    }
    return nullptr;
  };
  // A record counts only if its ID entry was read, since the defaults leave id at -1.
  auto valid = [](const CharacterInfo &r) { return r.id != -1; };
  return CtagReader(file).ReadRecords(characters, "<CHARACTER>", "</CHARACTER>", defaults, set, valid,
                                      "Problem reading character data file.", "Invalid character data.");
}

int CcharacterList::AddCustom(CharacterInfo &character) {
  // The id is written before the duplicate check, so on a -1 return the caller's record still
  // carries the new id.
  character.id = static_cast<i32>(characters.size());
  for (const CharacterInfo &other : characters) {
    // The comparison is bounded by the field size, so two names that share all 64 bytes match even
    // without a terminator.
    if (std::strncmp(other.name, character.name, sizeof character.name) == 0) return -1;
  }
  characters.push_back(character);
  // Termination is forced only on the stored copy, so a name filling all 64 bytes keeps 63 in the
  // list.
  characters.back().name[sizeof character.name - 1] = '\0';
  characters.back().description[sizeof character.description - 1] = '\0';
  return character.id;
}

int CcharacterList::Erase(const CharacterInfo &character) {
  if (character.id < 0 || static_cast<size_t>(character.id) >= characters.size()) return 0;
  characters.erase(characters.begin() + character.id);
  // Renumbers from the erased slot onward: erasing id 2 from five entries moves entries 3 and 4
  // down to 2 and 3 and sets their ids to match.
  for (size_t i = static_cast<size_t>(character.id); i < characters.size(); ++i) characters[i].id = static_cast<i32>(i);
  return 1;
}
