#include "Game/data/LevelLoader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/graphics/Graphics.h"
#include "Game/app/Game.h"
#include "Game/data/TagReader.h"
#include "Game/world/Grid.h"
#include "Game/world/World.h"
#include "Platform/files.h"
#include "Platform/messagebox.h"

namespace {

void Fail(const char *text) { ShowMessageBox(text, "ERROR"); }

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The level file's entries, counted the way a formatted scan counts them: the
// key is one item and each value read is one more. Reading stops at the first
// value that is not a number, leaving it unread, so a short line does not eat
// the key of the next one.
class ClevelScanner {
 public:
  explicit ClevelScanner(FILE *file) : file(file), words(file) {}

  // One word; false at the end of the file or on a read error.
  bool ReadWord(std::string &word) { return words.ReadWord(word) == 1; }

  // "KEY = VALUE": 2 when both were read.
  int ReadText(std::string &key, std::string &value) { return words.ReadEntry(key, value); }

  // "KEY = v1 v2 ..." with `count` real numbers.
  int ReadReals(std::string &key, f64 *values, int count) {
    int items = ReadKeyAndEquals(key);
    if (items != 2) return items;
    items = 1;
    for (int i = 0; i < count && ReadReal(&values[i]); ++i) ++items;
    return items;
  }

  // "KEY = v1 v2 ..." with `count` unsigned numbers.
  int ReadUnsigned(std::string &key, u32 *values, int count) {
    int items = ReadKeyAndEquals(key);
    if (items != 2) return items;
    items = 1;
    for (int i = 0; i < count && ReadUnsignedValue(&values[i]); ++i) ++items;
    return items;
  }

  // "KEY = x y z height movable": 6 items when complete.
  int ReadPoint(std::string &key, f64 values[4], u32 *movable) {
    int items = ReadReals(key, values, 4);
    if (items == 5 && ReadUnsignedValue(movable)) ++items;
    return items;
  }

 private:
  // The next character, left unread; EOF at the end or on an error.
  int PeekPastBlanks() {
    for (;;) {
      int c = std::getc(file);
      if (c == EOF) return EOF;
      if (!IsBlank(c)) {
        std::ungetc(c, file);
        return c;
      }
    }
  }

  // 2 with the '=' consumed, 1 when only the key was there, else 0.
  int ReadKeyAndEquals(std::string &key) {
    if (!ReadWord(key)) return 0;
    if (PeekPastBlanks() != '=') return 1;
    std::getc(file);
    return 2;
  }

  // The characters a number may be made of, up to the first that cannot be
  // part of one (left unread).
  std::string ReadNumberText(const char *allowed) {
    std::string text;
    if (PeekPastBlanks() == EOF) return text;
    for (;;) {
      int c = std::getc(file);
      if (c == EOF) break;
      bool fits = false;
      for (const char *a = allowed; *a; ++a) fits = fits || c == *a;
      if (!fits) {
        std::ungetc(c, file);
        break;
      }
      text.push_back(static_cast<char>(c));
      if (text.size() > 64) break;  // no number is that long; the rest fails as a word
    }
    return text;
  }

  // A finite number that fits an f32; anything else counts as not read.
  bool ReadReal(f64 *value) {
    std::string text = ReadNumberText("0123456789+-.eE");
    if (text.empty()) return false;
    char *end = nullptr;
    f64 v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v) || !std::isfinite(static_cast<f32>(v))) return false;
    *value = v;
    return true;
  }

  // A whole number; one outside u32 (a minus sign included) reads as the
  // largest u32, which no count or point number reaches.
  bool ReadUnsignedValue(u32 *value) {
    std::string text = ReadNumberText("0123456789+-");
    if (text.empty()) return false;
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return false;
    *value = (errno == ERANGE || v < 0 || v > 0xFFFFFFFFLL) ? 0xFFFFFFFFu : static_cast<u32>(v);
    return true;
  }

  FILE *file;
  CtagReader words;
};

Vec3 ToVec3(const f64 v[3]) {
  return Vec3(static_cast<f32>(v[0]), static_cast<f32>(v[1]), static_cast<f32>(v[2]));
}

// The header entries after the lights, all models but for the two speeds.
struct SceneryHeader {
  std::string arena, sky1, sky2, clouds, horizon;
  f32 skySpeed = 0, cloudsSpeed = 0;
};

bool ReadHeaderEntry(ClevelScanner &scanner, const char *expected, std::string &value) {
  std::string key;
  return scanner.ReadText(key, value) == 2 && CtagReader::SameText(key, expected);
}

bool ReadScenery(ClevelScanner &scanner, SceneryHeader &h) {
  std::string skyRot, cloudsRot;
  if (!ReadHeaderEntry(scanner, "LEVEL_MODEL", h.arena) || !ReadHeaderEntry(scanner, "SKY_MODEL1", h.sky1) ||
      !ReadHeaderEntry(scanner, "SKY_MODEL2", h.sky2) || !ReadHeaderEntry(scanner, "SKY_ROT", skyRot) ||
      !ReadHeaderEntry(scanner, "CLOUDS_MODEL", h.clouds) || !ReadHeaderEntry(scanner, "CLOUDS_ROT", cloudsRot) ||
      !ReadHeaderEntry(scanner, "HORIZON_MODEL", h.horizon))
    return false;
  h.skySpeed = CtagReader::ToFloat(skyRot);
  h.cloudsSpeed = CtagReader::ToFloat(cloudsRot);
  return true;
}

const Vec3 kOrigin(0, 0, 0);
const Vec3 kFacing(0, 0, 1);
const Vec3 kUnitScale(1, 1, 1);

}  // namespace

int ReadLevel(ClevelTarget &target, const char *name) {
  // Spawns belong to one arena only: kept from the last level they would put
  // vehicles outside this one.
  target.ClearSpawns();

  std::string path = std::string("Data\\") + name;
  FileHandle file = OpenFileHandle(path.c_str(), "rt");
  if (!file) {
    Fail("Level data not found.");
    return 0;
  }
  ClevelScanner scanner(file.get());

  std::string value, lightsPath, lightsName;
  if (!ReadHeaderEntry(scanner, "MODEL_FILE", value)) {
    Fail("Problem reading level data -model list incorrect- file.");
    return 0;
  }
  // A model list that does not apply cleanly has said so itself; the arena
  // can still be raced with the models that did load.
  target.LoadModelList((std::string("Data\\") + value).c_str());

  if (!ReadHeaderEntry(scanner, "LEVEL_LIGHTS_PATH", lightsPath)) {
    Fail("Problem reading level data -light path incorrect- file.");
    return 0;
  }
  if (!ReadHeaderEntry(scanner, "LEVEL_LIGHTS_NAME", lightsName)) {
    Fail("Problem reading level data -lights name incorrect- file.");
    return 0;
  }
  if (!target.LoadLights(lightsPath.c_str(), lightsName.c_str())) {
    Fail("Problem loading lights file");
    return 0;
  }

  SceneryHeader scenery;
  if (!ReadScenery(scanner, scenery)) {
    Fail("Problem reading level data -arena model incorrect- file.");
    return 0;
  }

  const bool presentation = target.IsPresentation();
  if (presentation) {
    target.SetBackdrop(scenery.sky1.c_str(), scenery.sky2.c_str(), scenery.skySpeed, scenery.clouds.c_str(),
                       scenery.cloudsSpeed, scenery.horizon.c_str());
    target.Create3dObject(scenery.arena.c_str(), kOrigin, kFacing, kUnitScale);
  }

  Cgrid &grid = target.Grid();
  grid.Init(25, 300.0f);

  std::string key;
  u32 declared = 0;
  // The count decides how much is reserved, so an absurd one is refused
  // rather than trusted.
  if (scanner.ReadUnsigned(key, &declared, 1) != 2 || !CtagReader::SameText(key, "EDGE_POINTS") ||
      declared > kMaxLevelPoints) {
    Fail("Problem reading level data -Edge Point Information- file.");
    return 0;
  }
  std::vector<u32> pointNumbers;
  pointNumbers.reserve(declared);

  std::string word;
  while (scanner.ReadWord(word)) {
    if (CtagReader::SameText(word, "</LEVEL>")) break;

    if (CtagReader::SameText(word, "<SPAWN>")) {
      f64 position[3], heading[3];
      int items = scanner.ReadReals(key, position, 3);
      items += scanner.ReadReals(key, heading, 3);
      if (items == 8) target.AddSpawn(ToVec3(position), ToVec3(heading));
    } else if (CtagReader::SameText(word, "<OBJECT_OFFSET>")) {
      // The server world has no scenery; the entry's words are skipped below.
      if (presentation && scanner.ReadText(key, value) == 2)
        target.Create3dObject(value.c_str(), kOrigin, kFacing, kUnitScale);
    } else if (CtagReader::SameText(word, "<OBJECT>")) {
      if (!presentation) continue;
      f64 position[3], rotation[3], scale[3];
      if (scanner.ReadText(key, value) != 2) continue;
      int items = scanner.ReadReals(key, position, 3);
      items += scanner.ReadReals(key, rotation, 3);
      items += scanner.ReadReals(key, scale, 3);
      if (items == 12) target.Create3dObject(value.c_str(), ToVec3(position), ToVec3(rotation), ToVec3(scale));
    } else if (CtagReader::SameText(word, "<POINT>")) {
      f64 v[4];
      u32 movable = 0;
      // A short line is dropped whatever the count; only a whole point can be
      // one too many.
      if (scanner.ReadPoint(key, v, &movable) != 6) continue;
      if (pointNumbers.size() >= declared) {
        Fail("Problem reading level data -Too Many Points- file.");
        continue;
      }
      const f32 x = static_cast<f32>(v[0]), y = static_cast<f32>(v[1]), z = static_cast<f32>(v[2]);
      LevelPoint point{x, y, z, x, y, z, static_cast<f32>(v[3]), movable};
      pointNumbers.push_back(grid.AddPoint(point));
    } else if (CtagReader::SameText(word, "<EDGE>")) {
      u32 v[3] = {0, 0, 0};
      // The point numbers are looked at only once the line was read whole.
      if (scanner.ReadUnsigned(key, v, 3) != 4) continue;
      if (v[0] >= pointNumbers.size() || v[1] >= pointNumbers.size()) {
        Fail("Problem reading level data -Invalid Points On Edge- file.");
        continue;
      }
      grid.AddEdge(LevelEdge{pointNumbers[v[0]], pointNumbers[v[1]], v[2], 0xFFFFFFFFu});
    }
  }

  if (pointNumbers.size() != declared) {
    Fail("Problem reading level data -Incorrect Number of Points- file.");
    return 0;
  }
  return 1;
}

namespace {

// A world and the graphics system, as level loading sees them.
class CworldLevelTarget : public ClevelTarget {
 public:
  CworldLevelTarget(Cworld &world, Cgraphics *graphics) : world(world), graphics(graphics) {}

  bool IsPresentation() const override { return world.HasFlags(Cworld::kClientWorld); }
  Cgrid &Grid() override { return world.grid; }
  void ClearSpawns() override { world.spawnPoints.clear(); }
  void AddSpawn(const Vec3 &position, const Vec3 &heading) override {
    world.spawnPoints.push_back(SpawnPoint{position, heading});
  }
  u32 LoadModelList(const char *path) override { return graphics ? graphics->GetModels().LoadModelList(path) : 0; }
  u32 LoadLights(const char *folder, const char *file) override {
    return graphics ? graphics->GetLights().LoadLights(folder, file) : 0;
  }
  void SetBackdrop(const char *sky1, const char *sky2, f32 skySpeed, const char *clouds, f32 cloudsSpeed,
                   const char *horizon) override {
    if (graphics) graphics->SetBackdrop(sky1, sky2, skySpeed, clouds, cloudsSpeed, horizon);
  }
  void Create3dObject(const char *model, const Vec3 &position, const Vec3 &rotation, const Vec3 &scale) override {
    if (graphics) graphics->GetObjects().Create3dObject(0, model, position, rotation, scale);
  }

 private:
  Cworld &world;
  Cgraphics *graphics;
};

}  // namespace

int LoadLevel(Cworld *world, const char *name) {
  if (!world) return 0;
  Cgame *game = GetGame();
  CworldLevelTarget target(*world, game ? game->GetGraphics() : nullptr);
  return ReadLevel(target, name);
}
