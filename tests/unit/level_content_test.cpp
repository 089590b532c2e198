// The arenas the game ships: each loads without a complaint, stands inside the
// grid, closes in during sudden death and starts every vehicle inside it, with
// open floor ahead that no other start's way crosses; the picture the menus
// show of it glows in its walls' colour.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/graphics/3dObjectLists.h"
#include "Engine/graphics/Lights.h"
#include "Engine/graphics/ModelManager.h"
#include "Engine/graphics/TextureManager.h"
#include "FrontEnd/CircuitScreens.h"
#include "Game/data/LevelList.h"
#include "Game/data/LevelLoader.h"
#include "Game/world/Grid.h"
#include "Platform/files.h"
#include "Platform/gfx/headless_adapter.h"
#include "Platform/image.h"
#include "Platform/messagebox.h"
#include "unit/support/spawn_geometry.h"

namespace fs = std::filesystem;

namespace {

// A level loaded into the engine's real model manager, lights and object
// lists on the headless device, as the presentation world does.
class ContentTarget : public ClevelTarget {
 public:
  ContentTarget() {
    GfxPresentParams pp;
    pp.width = 64;
    pp.height = 64;
    device = adapter.CreateDevice(pp);
    textures.SetDevice(device.get());
    objects.SetDevice(device.get());
    lightTable.SetDevice(device.get());
    lightTable.AllocateLights(8);
  }
  ~ContentTarget() override {
    for (C3dObject *object : backdrop) objects.Destroy3dObject(object, -1);
    objects.ClearAll3dObjects();
    models.UnloadModels(0);
  }

  bool IsPresentation() const override { return true; }
  Cgrid &Grid() override { return grid; }
  void ClearSpawns() override { spawns.clear(); }
  void AddSpawn(const Vec3 &position, const Vec3 &heading) override { spawns.push_back({position, heading}); }
  u32 LoadModelList(const char *path) override { return models.LoadModelList(path); }
  u32 LoadLights(const char *folder, const char *file) override { return lightTable.LoadLights(folder, file); }
  void SetBackdrop(const char *a, const char *b, f32, const char *c, f32, const char *d) override {
    for (const char *name : {a, b, c, d}) {
      C3dObject *object = objects.Create3dObject(-1, name, Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(10, 10, 10));
      if (object) backdrop.push_back(object);
    }
  }
  void Create3dObject(const char *model, const Vec3 &position, const Vec3 &rotation, const Vec3 &scale) override {
    objects.Create3dObject(0, model, position, rotation, scale);
    arena = model;
  }

  struct Spawn {
    Vec3 position, heading;
  };
  HeadlessAdapter adapter;
  std::unique_ptr<GfxDevice> device;
  CtextureManager textures;
  CmodelManager models{&textures};
  C3dObjectLists objects{&models};
  Clights lightTable;
  std::vector<C3dObject *> backdrop;
  std::string arena;  // the level's own model
  Cgrid grid;
  std::vector<Spawn> spawns;
};

class ShippedLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    // The run folder: the shipped Data beside the generated models.
    fs::current_path(BRIND_RUN_DIR);
    SetMessageBoxHandler([this](const char *caption, const char *text, MessageBoxKind) {
      boxes.push_back(std::string(caption) + "|" + text);
      return MessageBoxAnswer::Ok;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler(nullptr);
    fs::current_path(previous);
  }
  std::vector<std::string> boxes;
  fs::path previous;
};

TEST_F(ShippedLevels, TheCatalogueNamesTheFourArenasTheMusicKnows) {
  ClevelList list;
  EXPECT_TRUE(boxes.empty());
  std::vector<std::string> names;
  for (const LevelInfo &level : list.levels) names.push_back(level.name);
  EXPECT_EQ(names, (std::vector<std::string>{"World Space", "Euclidean Space", "Affine Space", "Brindlemoor"}));
  for (const LevelInfo &level : list.levels) EXPECT_GT(std::strlen(level.description), 20u) << level.name;
}

TEST_F(ShippedLevels, EveryArenaLoadsWholeAndIsWorthRacing) {
  ClevelList list;
  ASSERT_EQ(list.levels.size(), 4u);
  for (const LevelInfo &level : list.levels) {
    SCOPED_TRACE(level.name);
    ContentTarget target;
    ASSERT_EQ(ReadLevel(target, level.data), 1);
    EXPECT_TRUE(boxes.empty());

    // Every model of the list loaded (the eleven chassis with them), the
    // lights took, and the arena and its backdrop stand.
    for (int i = 0; i <= 10; ++i) {
      ModelEntry *entry = nullptr;
      EXPECT_EQ(target.models.FindModel(("Models\\chassis" + std::to_string(i) + ".x").c_str(), &entry), 1u) << i;
    }
    EXPECT_EQ(target.models.GetModelCount(), 16u);
    EXPECT_EQ(target.lightTable.GetLightCount(), 2u);
    EXPECT_EQ(target.backdrop.size(), 4u);
    EXPECT_EQ(target.objects.Get3dObjectCount(0), 1u);

    // Points strictly inside the grid; the rim closes in.
    std::vector<LevelPoint> points;
    LevelPoint p;
    for (u32 it = 0; target.grid.NextPoint(&p, &it);) {
      EXPECT_LT(std::fabs(p.x), 150.0f);
      EXPECT_LT(std::fabs(p.z), 150.0f);
      EXPECT_GT(p.height, 0.0f);
      points.push_back(p);
    }
    u32 closing = 0;
    std::vector<std::array<f32, 6>> edges;
    LevelEdge *e = nullptr;
    for (u32 it = 0; target.grid.NextEdge(&e, &it);) {
      const LevelPoint &a = points[e->a], &b = points[e->b];
      if (a.movable && b.movable) ++closing;
      edges.push_back({a.x, 0, a.z, b.x, 0, b.z});
    }
    EXPECT_GE(closing, 3u);

    // Enough spawns, well apart, facing somewhere, at the height the wall
    // tests reach, each inside the arena and clear of every edge.
    ASSERT_GE(target.spawns.size(), 8u);
    for (size_t i = 0; i < target.spawns.size(); ++i) {
      const Vec3 &s = target.spawns[i].position, &h = target.spawns[i].heading;
      EXPECT_EQ(s.y, 0.6f);
      EXPECT_GT(h.x * h.x + h.z * h.z, 0.5f);
      for (size_t j = i + 1; j < target.spawns.size(); ++j) {
        const Vec3 &o = target.spawns[j].position;
        EXPECT_GT(std::hypot(s.x - o.x, s.z - o.z), 10.0f) << i << " " << j;
      }
      // A ray towards +x crosses the arena's closed loops an odd number of
      // times only from inside the rim and outside every block.
      u32 crossings = 0;
      for (const auto &edge : edges) {
        const f32 x0 = edge[0], z0 = edge[2], x1 = edge[3], z1 = edge[5];
        if ((z0 > s.z) != (z1 > s.z) && s.x < x0 + (s.z - z0) * (x1 - x0) / (z1 - z0)) ++crossings;
        // Distance from the spawn to the edge.
        const f32 dx = x1 - x0, dz = z1 - z0;
        f32 t = ((s.x - x0) * dx + (s.z - z0) * dz) / (dx * dx + dz * dz);
        t = std::fmax(0.0f, std::fmin(1.0f, t));
        EXPECT_GT(std::hypot(x0 + t * dx - s.x, z0 + t * dz - s.z), 6.0f) << "spawn " << i;
      }
      EXPECT_EQ(crossings % 2, 1u) << "spawn " << i;
    }

    // Every start looks over open floor: four seconds of the fastest engine
    // before any edge, for the vehicle's middle and both its flanks, and no
    // other start stands on that way.
    const std::vector<fixture::GroundSegment> lines = fixture::GroundLines(target.grid);
    for (size_t i = 0; i < target.spawns.size(); ++i) {
      const Vec3 &s = target.spawns[i].position, &h = target.spawns[i].heading;
      const f32 length = std::hypot(h.x, h.z);
      const f32 sideX = h.z / length, sideZ = -h.x / length;
      f32 open = 1e9f;
      for (f32 offset : {-2.0f, 0.0f, 2.0f})
        open = std::fmin(open, fixture::OpenFloorAhead(s.x + sideX * offset, s.z + sideZ * offset, h.x, h.z, lines));
      EXPECT_GE(open, 100.0f) << "spawn " << i << " faces an edge";
      const fixture::SpawnAhead ahead = fixture::ClosestSpawnAhead(target.spawns, i, open);
      EXPECT_GT(ahead.sideways, 15.0f) << "spawn " << i << " heads at spawn " << ahead.other << ", " << ahead.along
                                       << " m ahead";
    }
  }
}

// A driver who does not steer in the first seconds goes 100 m straight on:
// no other start's first 100 m may cross that way, or come closer to it than
// a vehicle's width on either side, or the two drive into each other or into
// the wall the other's trail has just left there. Starts side by side in a
// row, or facing apart, are what the arenas offer instead.
TEST(WayGap, HowCloseTwoStartsFirstMetresCome) {
  struct Start {
    Vec3 position, heading;
  };
  const struct {
    const char *what;
    Start a, b;
    f32 gap;
  } cases[] = {
      {"crossing", {{0, 0, 0}, {0, 0, 1}}, {{-50, 0, 50}, {1, 0, 0}}, 0},
      {"side by side, 12 m apart", {{0, 0, 0}, {0, 0, 1}}, {{12, 0, 0}, {0, 0, 2}}, 12},
      {"facing apart", {{0, 0, 0}, {0, 0, -1}}, {{0, 0, 8}, {0, 0, 1}}, 8},
      {"head on, on one line", {{0, 0, 0}, {0, 0, 1}}, {{0, 0, 150}, {0, 0, -1}}, 0},
      {"one ends 5 m short of the other's way", {{0, 0, 0}, {1, 0, 0}}, {{105, 0, -40}, {0, 0, 1}}, 5},
      {"beyond the first 100 m", {{0, 0, 0}, {0, 0, 1}}, {{-50, 0, 130}, {1, 0, 0}}, 30},
  };
  for (const auto &c : cases) EXPECT_NEAR(fixture::WayGap(c.a, c.b, 100.0f), c.gap, 1e-3f) << c.what;
}

TEST_F(ShippedLevels, NoStartsFirstHundredMetresCrossAnyOtherStarts) {
  constexpr f32 kReach = 100.0f;
  constexpr f32 kClearance = 6.0f;
  ClevelList list;
  ASSERT_EQ(list.levels.size(), 4u);
  for (const LevelInfo &level : list.levels) {
    SCOPED_TRACE(level.name);
    ContentTarget target;
    ASSERT_EQ(ReadLevel(target, level.data), 1);
    ASSERT_GE(target.spawns.size(), 8u);
    for (size_t i = 0; i < target.spawns.size(); ++i)
      for (size_t j = i + 1; j < target.spawns.size(); ++j) {
        const f32 gap = fixture::WayGap(target.spawns[i], target.spawns[j], kReach);
        EXPECT_GT(gap, kClearance) << "the ways of starts " << i << " and " << j
                                   << (gap == 0 ? " cross" : " come within " + std::to_string(gap) + " m");
      }
  }
}

// The hue of a colour, in degrees round the colour wheel (0 red, 120 green,
// 240 blue); how far from grey it is, 0 to 1.
struct Tint {
  f32 hue, saturation;
};
Tint TintOf(f32 r, f32 g, f32 b) {
  const f32 high = std::max({r, g, b}), low = std::min({r, g, b}), span = high - low;
  Tint t{0, high > 0 ? span / high : 0};
  if (span <= 0) return t;
  if (high == r)
    t.hue = 60 * std::fmod((g - b) / span + 6, 6.0f);
  else if (high == g)
    t.hue = 60 * ((b - r) / span + 2);
  else
    t.hue = 60 * ((r - g) / span + 4);
  return t;
}

// The course selection and the round pause show each course by its picture
// (by course index, as the menus pick it): its rim is lit in the hue of the
// glow along the top of the arena's walls, the brightest light of its model.
TEST_F(ShippedLevels, EachCoursePictureHasItsArenasWallColourForItsRim) {
  ClevelList list;
  ASSERT_EQ(list.levels.size(), 4u);
  for (u32 course = 0; course < list.levels.size(); ++course) {
    const LevelInfo &level = list.levels[course];
    const std::string pictureName = CoursePictureName(static_cast<i32>(course));
    SCOPED_TRACE(std::string(level.name) + ", " + pictureName);
    ContentTarget target;
    ASSERT_EQ(ReadLevel(target, level.data), 1);
    ModelEntry *arena = nullptr;
    ASSERT_EQ(target.models.FindModel(target.arena.c_str(), &arena), 1u) << target.arena;
    GfxColorValue glow;
    for (const GfxMaterial &m : arena->materials)
      if (m.emissive.r + m.emissive.g + m.emissive.b > glow.r + glow.g + glow.b) glow = m.emissive;
    const Tint wall = TintOf(glow.r, glow.g, glow.b);
    ASSERT_GT(wall.saturation, 0.5f);

    Image picture;
    ASSERT_EQ(LoadImageFile(("MenuTextures/" + pictureName).c_str(), &picture), 1);
    // The frame round the picture, two pixels wide.
    f32 sum[3] = {};
    u32 count = 0;
    for (u32 y = 0; y < picture.height; ++y)
      for (u32 x = 0; x < picture.width; ++x) {
        if (std::min({x, y, picture.width - 1 - x, picture.height - 1 - y}) >= 2) continue;
        for (int c = 0; c < 3; ++c) sum[c] += picture.pixels[(y * picture.width + x) * 4 + c] / 255.0f;
        ++count;
      }
    ASSERT_GT(count, 0u);
    const Tint rim = TintOf(sum[0] / count, sum[1] / count, sum[2] / count);
    EXPECT_GT(rim.saturation, 0.4f);
    const f32 apart = std::fabs(rim.hue - wall.hue);
    EXPECT_LT(std::min(apart, 360 - apart), 12.0f) << "rim hue " << rim.hue << ", wall hue " << wall.hue;
  }
}

}  // namespace
