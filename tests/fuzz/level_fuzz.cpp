// libFuzzer target for the level reader: any bytes as Data\level.txt must
// give spawns and points that are finite and edges whose point numbers name
// points of the grid, or a failure.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Game/data/LevelLoader.h"
#include "Game/world/Grid.h"
#include "Platform/messagebox.h"

namespace {

bool Finite(const Vec3 &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class FuzzTarget : public ClevelTarget {
 public:
  bool IsPresentation() const override { return true; }
  Cgrid &Grid() override { return grid; }
  void ClearSpawns() override { spawns = 0; }
  void AddSpawn(const Vec3 &position, const Vec3 &heading) override {
    if (!Finite(position) || !Finite(heading)) std::abort();
    ++spawns;
  }
  u32 LoadModelList(const char *path) override { return path != nullptr; }
  u32 LoadLights(const char *folder, const char *file) override { return folder && file; }
  void SetBackdrop(const char *, const char *, f32 skySpeed, const char *, f32 cloudsSpeed, const char *) override {
    if (!std::isfinite(skySpeed) || !std::isfinite(cloudsSpeed)) std::abort();
  }
  void Create3dObject(const char *model, const Vec3 &position, const Vec3 &rotation, const Vec3 &scale) override {
    if (!model || !Finite(position) || !Finite(rotation) || !Finite(scale)) std::abort();
  }

  Cgrid grid;
  u32 spawns = 0;
};

}  // namespace

// The reader takes its file from Data\ under the working folder, so the run
// moves to a scratch folder of its own: give the corpus as an absolute path.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  SetMessageBoxHandler([](const char *, const char *, MessageBoxKind) { return MessageBoxAnswer::Ok; });
  char pattern[] = "/tmp/brind_level_fuzz_XXXXXX";
  if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
  std::filesystem::create_directory("Data");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = std::fopen("Data/level.txt", "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  FuzzTarget target;
  ReadLevel(target, "level.txt");
  if (target.grid.GetPointCount() > kMaxLevelPoints) std::abort();
  LevelPoint point;
  u32 it = 0;
  while (target.grid.NextPoint(&point, &it)) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z) || !std::isfinite(point.height)) std::abort();
  }
  LevelEdge *edge = nullptr;
  it = 0;
  while (target.grid.NextEdge(&edge, &it)) {
    if (edge->a >= target.grid.GetPointCount() || edge->b >= target.grid.GetPointCount()) std::abort();
  }
  return 0;
}
