// libFuzzer target for the tagged catalogue reader: any bytes, read as each
// of the five parts catalogues, the characters list and the levels list, must
// give records whose strings are terminated inside their fields, or a failure.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/PartsData.h"
#include "Game/data/TagReader.h"
#include "Platform/messagebox.h"

namespace {

template <size_t N>
void CheckTerminated(const char (&field)[N]) {
  if (!std::memchr(field, '\0', N)) std::abort();
}

// A stream over the input, as the readers get it from the file system.
FILE *OpenInput(const uint8_t *data, size_t size) {
  FILE *f = std::tmpfile();
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::rewind(f);
  return f;
}

template <typename Record>
void Read(const uint8_t *data, size_t size, const char *tag, std::vector<Record> &table,
          int (CpartsData::*read)(FILE *), CpartsData &parts) {
  FILE *f = OpenInput(data, size);
  table.assign(CountTags(f, tag), Record{});
  const size_t count = table.size();
  (parts.*read)(f);
  std::fclose(f);
  if (table.size() != count) std::abort();  // ids never grow the table
  for (const Record &r : table) CheckTerminated(r.name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool quiet = [] {
    SetMessageBoxHandler([](const char *, const char *, MessageBoxKind) { return MessageBoxAnswer::Ok; });
    return true;
  }();
  (void)quiet;

  static CpartsData *parts = new CpartsData();  // the files are missing here: empty tables
  Read(data, size, "<CHASSIS>", parts->chassis, &CpartsData::ReadChassis, *parts);
  for (const ChassisInfo &c : parts->chassis) {
    CheckTerminated(c.description);
    CheckTerminated(c.model);
  }
  Read(data, size, "<SHIELD>", parts->shields, &CpartsData::ReadShield, *parts);
  Read(data, size, "<ENGINE>", parts->engines, &CpartsData::ReadEngine, *parts);
  Read(data, size, "<FLUXDRIVE>", parts->fluxDrives, &CpartsData::ReadFluxDrive, *parts);
  Read(data, size, "<NEON>", parts->neons, &CpartsData::ReadNeon, *parts);

  static CcharacterList *characters = new CcharacterList();
  FILE *f = OpenInput(data, size);
  characters->characters.assign(CountTags(f, "<CHARACTER>"), CharacterInfo{});
  characters->ReadCharacter(f);
  std::fclose(f);
  for (const CharacterInfo &c : characters->characters) {
    CheckTerminated(c.name);
    CheckTerminated(c.description);
  }

  static ClevelList *levels = new ClevelList();
  levels->levels.clear();
  f = OpenInput(data, size);
  levels->ReadLevels(f);
  std::fclose(f);
  for (const LevelInfo &l : levels->levels) {
    CheckTerminated(l.name);
    CheckTerminated(l.description);
    CheckTerminated(l.obstacle);
    CheckTerminated(l.data);
    if (l.data[0] == '\0') std::abort();  // a level without its file is refused
  }
  return 0;
}
