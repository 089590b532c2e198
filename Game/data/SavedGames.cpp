/*
 * Keeps custom characters in step across three places: one file per character, the games list and
 * the shared characters list. At start-up each file is read, equipment that is not owned or does
 * not fit is reset (Validate), and the record is appended through Add. Add gives the character its
 * index in the characters list and the record its place in games. Save and Delete first check
 * through IsListed that the record still matches both lists, and they touch the file before
 * memory. WriteFile lays out the size word and the raw record and replaces the file atomically.
 */
#include "Game/data/SavedGames.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Game/data/PartsData.h"
#include "Platform/files.h"
#include "Platform/folders.h"

namespace {

CsavedGames *g_savedGames = nullptr;

// Written as the leading size word and required back on reading; it equals sizeof(SavedGame).
constexpr u32 kRecordSize = 484;
constexpr u32 kPathLimit = 260;
constexpr char kFolder[] = ".\\Saved Games";

// Compares at most as many bytes as the name field holds, so two names equal over that length
// match even without a terminator.
bool SameName(const char *a, const char *b) { return std::strncmp(a, b, sizeof(CharacterInfo::name)) == 0; }

// Owned-part masks have 32 bits; an id outside them can never be owned.
bool Owns(u32 mask, i32 id) { return id >= 0 && id <= 31 && ((mask >> id) & 1u) != 0; }

template <typename Record>
const Record *Find(const std::vector<Record> &table, i32 id) {
  return id >= 0 && static_cast<size_t>(id) < table.size() ? &table[static_cast<size_t>(id)] : nullptr;
}

bool EquipmentFits(const SavedGame &r, const CpartsData *parts) {
  const CharacterInfo &c = r.character;
  if (!Owns(r.ownedChassis, c.chassisId) || !Owns(r.ownedEngines, c.engineId) ||
      !Owns(r.ownedFluxDrives, c.fluxDriveId) || !Owns(r.ownedNeons, c.neonId))
    return false;
  // NO_PART (1337) lies outside every 32-bit mask, so an empty shield slot is skipped here rather
  // than tested; any other shield must be owned.
  if (c.shieldId != NO_PART && !Owns(r.ownedShields, c.shieldId)) return false;
  // With no catalogue loaded the fit cannot be checked, so the record counts as unfit and Validate
  // resets it.
  if (!parts) return false;

  const ChassisInfo *chassis = Find(parts->chassis, c.chassisId);
  const EngineInfo *engine = Find(parts->engines, c.engineId);
  const FluxDriveInfo *flux = Find(parts->fluxDrives, c.fluxDriveId);
  const NeonInfo *neon = Find(parts->neons, c.neonId);
  if (!chassis || !engine || !flux || !neon) return false;
  // A part's slot class must not exceed what the chassis accepts. An engine of class 2 fails on a
  // chassis with ENGINE_SLOTS 1 and fits one with 2 or 3.
  if (engine->slots > chassis->engineSlots || flux->slots > chassis->fluxDriveSlots ||
      neon->slots > chassis->neonSlots)
    return false;
  if (c.shieldId != NO_PART) {
    const ShieldInfo *shield = Find(parts->shields, c.shieldId);
    if (!shield || shield->slots > chassis->shieldSlots) return false;
  }
  return true;
}

// ".\Saved Games\<hex name>.bmor"; false when the name is empty.
bool BuildPath(const SavedGame &record, char (&path)[kPathLimit]) {
  if (record.character.name[0] == '\0') return false;
  std::snprintf(path, sizeof path, "%s\\", kFolder);
  if (!AppendHexName(path, record.character.name, sizeof path)) return false;
  size_t used = std::strlen(path);
  // sizeof ".bmor" is 6 including its NUL, so 254 characters is the longest path that still takes
  // the extension within 260 bytes.
  if (used + sizeof ".bmor" > sizeof path) return false;
  std::memcpy(path + used, ".bmor", sizeof ".bmor");
  return true;
}

}  // namespace

CsavedGames *GetSavedGames() { return g_savedGames; }

void HexNibbles(u8 byte, char digits[2]) {
  static const char kDigits[] = "0123456789abcdef";
  digits[0] = kDigits[byte >> 4];
  digits[1] = kDigits[byte & 15];
}

int AppendHexName(char *path, const char *name, u32 limit) {
  if (!path || !name) return 0;
  // At most 63 bytes are read, even from an unterminated name. Each byte becomes two digits, so
  // "Ace" adds six digits and needs 7 free bytes including the NUL.
  size_t length = strnlen(name, sizeof(CharacterInfo::name) - 1);
  // A path with no NUL within limit gives used == limit and is refused.
  size_t used = strnlen(path, limit);
  if (used >= limit || used + 2 * length + 1 > limit) return 0;
  for (size_t i = 0; i < length; ++i) HexNibbles(static_cast<u8>(name[i]), path + used + 2 * i);
  path[used + 2 * length] = '\0';
  return 1;
}

CsavedGames::CsavedGames() {
  g_savedGames = this;
  if (!FolderExists(kFolder)) {
    CreateFolder(kFolder);
    return;
  }
  for (const std::string &name : ListFolder(kFolder, "*.bmor")) {
    std::string path = std::string(kFolder) + "\\" + name;
    SavedGame record;
    // Files that fail to read, or that Add refuses, are dropped without a message.
    if (ReadFile(path.c_str(), record)) Add(record);
  }
}

CsavedGames::~CsavedGames() {
  if (g_savedGames == this) g_savedGames = nullptr;
}

int CsavedGames::ReadFile(const char *path, SavedGame &record) {
  FileHandle file = OpenFileHandle(path, "rb");
  if (!file) return 0;
  u32 size = 0;
  if (std::fread(&size, sizeof size, 1, file.get()) != 1 || size != kRecordSize) return 0;
  SavedGame read;
  // The record is read into a local, so the caller's record is untouched when the file is short or
  // its size word is wrong.
  if (std::fread(&read, sizeof read, 1, file.get()) != 1) return 0;
  file.reset();

  // File bytes need not be terminated; forcing the last byte keeps later string use within the
  // fields.
  read.character.name[sizeof read.character.name - 1] = '\0';
  read.character.description[sizeof read.character.description - 1] = '\0';
  Validate(read);
  record = read;
  return 1;
}

void CsavedGames::Validate(SavedGame &record) {
  if (EquipmentFits(record, GetPartsData())) return;
  CharacterInfo &c = record.character;
  c.chassisId = 0;
  c.engineId = 0;
  c.fluxDriveId = 0;
  c.neonId = 0;
  c.shieldId = NO_PART;
  record.ownedChassis = record.ownedEngines = record.ownedShields = 0;
  record.ownedFluxDrives = record.ownedNeons = 0;
  record.cash = 0;
  record.reserved[0] = record.reserved[1] = 0;
}

int CsavedGames::Add(SavedGame &record) {
  CcharacterList *characters = GetCharacters();
  if (!characters) return 0;
  // custom 1, the character id and listIndex are what IsListed compares later. They are also
  // written into the caller's record, so it matches its list entry.
  record.character.custom = 1;
  int index = characters->AddCustom(record.character);
  if (index < 0) return 0;
  record.character.id = index;
  record.listIndex = static_cast<u32>(games.size());
  games.push_back(record);
  return index;
}

int CsavedGames::WriteFile(SavedGame &record) {
  char path[kPathLimit];
  if (!BuildPath(record, path)) return 0;
  record.size = kRecordSize;
  // 488 bytes: the size word, then the record as it lies in memory, handed over in one call so the
  // file is replaced whole.
  u8 bytes[sizeof(u32) + sizeof(SavedGame)];
  std::memcpy(bytes, &kRecordSize, sizeof(u32));
  std::memcpy(bytes + sizeof(u32), &record, sizeof(SavedGame));
  return WriteFileAtomically(path, bytes, sizeof bytes) ? 1 : 0;
}

int CsavedGames::SaveNew(SavedGame &record) {
  CcharacterList *characters = GetCharacters();
  if (!characters) return 0;
  record.character.name[sizeof record.character.name - 1] = '\0';
  record.character.description[sizeof record.character.description - 1] = '\0';
  // The driver values come from the list's first character; with an empty list the record keeps
  // its own.
  if (!characters->characters.empty()) record.character.driver = characters->characters[0].driver;
  // Checked before writing, so an existing character's file is never overwritten.
  for (const CharacterInfo &other : characters->characters) {
    if (SameName(other.name, record.character.name)) return 0;
  }
  // Written before Add, so a record whose file cannot be written never reaches either list.
  if (!WriteFile(record)) return 0;
  return Add(record);
}

bool CsavedGames::IsListed(const SavedGame &record) const {
  const CcharacterList *characters = GetCharacters();
  // Each check catches a stale record: after a Delete moves entries down, a held copy's listIndex
  // or id no longer matches, and Save or Delete refuses it.
  if (!characters || record.listIndex >= games.size() || record.character.custom != 1) return false;
  const SavedGame &listed = games[record.listIndex];
  if (!SameName(listed.character.name, record.character.name) || listed.character.id != record.character.id)
    return false;
  const CharacterInfo *character = Find(characters->characters, record.character.id);
  return character && SameName(character->name, record.character.name);
}

int CsavedGames::Save(SavedGame &record) {
  if (!IsListed(record)) return 0;
  // Memory follows the file: a write that fails leaves the list and the
  // characters as the file still has them, so nothing is paid or lost twice.
  SavedGame stored = record;
  stored.character.description[sizeof stored.character.description - 1] = '\0';
  if (!WriteFile(stored)) return 0;
  games[record.listIndex] = stored;
  // GetCharacters is non-null here because IsListed required it, and IsListed also checked that
  // the id indexes that list.
  GetCharacters()->characters[static_cast<size_t>(stored.character.id)] = stored.character;
  // The caller's record takes only the size field from the stored copy; its description stays as
  // it was handed in.
  record.size = stored.size;
  return 1;
}

int CsavedGames::Delete(const SavedGame &record) {
  if (!IsListed(record)) return 0;
  // The caller may hand in a list entry itself, which the shift below rewrites.
  const SavedGame removed = record;
  char path[kPathLimit];
  if (BuildPath(removed, path)) RemoveFile(path);
  // When the characters list refuses the erase, the games list stays unchanged.
  if (!GetCharacters()->Erase(removed.character)) return 0;

  // Each later record moves down one place and takes the listIndex and character id of the slot it
  // enters. For example, deleting entry 0 of three whose characters are 5, 6 and 7 leaves two
  // entries with ids 5 and 6, matching the characters that moved down.
  for (size_t k = removed.listIndex; k + 1 < games.size(); ++k) {
    i32 characterHere = games[k].character.id;
    games[k] = games[k + 1];
    games[k].listIndex = static_cast<u32>(k);
    games[k].character.id = characterHere;
  }
  games.pop_back();
  return 1;
}
