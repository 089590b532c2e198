/*
 * Reads Data\levels.txt into the global level list. Words are skipped until "<LEVEL>". Entries are
 * then applied through SetLevelField until "</LEVEL>" or the end of the file. Each finished record
 * with a non-empty DATA is appended in file order, and the first failure stops reading with one
 * box.
 */
#include "Game/data/LevelList.h"

#include <string>

#include "Game/data/TagReader.h"
#include "Platform/files.h"
#include "Platform/messagebox.h"

namespace {

ClevelList *g_levels = nullptr;

// Applies one entry of a record; null, or the text of the box when the value
// does not fit its field.
const char *SetLevelField(LevelInfo &level, const std::string &key, const std::string &value) {
  if (CtagReader::SameText(key, "NAME")) {
    if (!CtagReader::CopyField(level.name, sizeof level.name, value, true)) return "Level name too large.";
  } else if (CtagReader::SameText(key, "DESCRIPTION")) {
    if (!CtagReader::CopyField(level.description, sizeof level.description, value, true))
      return "Level description too large.";
  } else if (CtagReader::SameText(key, "OBSTACLE")) {
    if (!CtagReader::CopyField(level.obstacle, sizeof level.obstacle, value, false))
      return "Level obstacles too large.";
  } else if (CtagReader::SameText(key, "DATA")) {
    if (!CtagReader::CopyField(level.data, sizeof level.data, value, false)) return "Level data too large.";
  }
  return nullptr;
}

}  // namespace

ClevelList *GetLevels() { return g_levels; }

ClevelList::ClevelList() {
  // The instance is registered before the file is opened, so GetLevels returns it even when the
  // catalogue is missing.
  g_levels = this;
  FileHandle file = OpenFileHandle("Data\\levels.txt", "rt");
  if (!file) {
    ShowMessageBox("Levels data not found.", "ERROR");
    return;
  }
  ReadLevels(file.get());
}

ClevelList::~ClevelList() {
  // The global is cleared only while it still points here.
  if (g_levels == this) g_levels = nullptr;
}

int ClevelList::ReadLevels(FILE *file) {
  CtagReader reader(file);
  std::string word, key, value;
  for (;;) {
    int got = reader.ReadWord(word);
    if (got == CtagReader::EndOfFile) return 1;
    if (got == CtagReader::Error) {
      ShowMessageBox("Problem reading levels data file.", "ERROR");
      return 0;
    }
    // Any text outside a record is skipped.
    if (!CtagReader::SameText(word, "<LEVEL>")) continue;

    LevelInfo level;
    for (;;) {
      int entry = reader.ReadEntry(key, value);
      // An end of file inside a record closes it like "</LEVEL>", so the last record still goes
      // through the DATA check.
      if (entry == CtagReader::EndOfFile) break;
      if (entry == CtagReader::Error) {
        ShowMessageBox("Problem reading levels data file.", "ERROR");
        return 0;
      }
      if (CtagReader::SameText(key, "</LEVEL>")) break;
      // An entry that did not yield both a key and a value is skipped rather than treated as an
      // error.
      if (entry != 2) continue;
      if (const char *tooLarge = SetLevelField(level, key, value)) {
        ShowMessageBox(tooLarge, "ERROR");
        return 0;
      }
    }
    // The check happens after the record is read because DATA may be absent entirely, which the
    // setter never sees.
    if (level.data[0] == '\0') {
      ShowMessageBox("Invalid level data.", "ERROR");
      return 0;
    }
    levels.push_back(level);
  }
}
