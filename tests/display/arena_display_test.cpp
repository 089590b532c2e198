// The four shipped arenas as a player first sees them: each level is loaded
// for the presentation world into the graphics system on OpenGL, one after
// the other as the game does, and drawn from one fixed camera high over the
// south rim. The floor and walls fill much of the picture, the sky fills the
// rest, the arena stands in front of its backdrop, and the picture has the
// detail of a place rather than one flat colour. Each picture is saved for a
// person to look at.
#include <set>
#include <string>
#include <vector>

#include "Game/data/LevelList.h"
#include "Game/data/LevelLoader.h"
#include "Game/world/Grid.h"
#include "display/support/scene_fixture.h"

namespace {

constexpr u32 kKey = 0xFFFF00FFu;  // a clear colour no arena or sky of ours contains

// A presentation world's share of a level: the scenery goes into the
// graphics system; the backdrop is kept back until the test asks for it.
class SceneryTarget : public ClevelTarget {
 public:
  explicit SceneryTarget(Cgraphics &graphics) : graphics(graphics) {}

  bool IsPresentation() const override { return true; }
  Cgrid &Grid() override { return grid; }
  void ClearSpawns() override {}
  void AddSpawn(const Vec3 &, const Vec3 &) override {}
  u32 LoadModelList(const char *path) override { return graphics.GetModels().LoadModelList(path); }
  u32 LoadLights(const char *folder, const char *file) override {
    return graphics.GetLights().LoadLights(folder, file);
  }
  void SetBackdrop(const char *a, const char *b, f32 speedB, const char *c, f32 speedC, const char *d) override {
    sky = {a, b, c, d};
    skySpeed = speedB;
    cloudSpeed = speedC;
  }
  void Create3dObject(const char *model, const Vec3 &position, const Vec3 &rotation, const Vec3 &scale) override {
    if (graphics.GetObjects().Create3dObject(0, model, position, rotation, scale)) ++objects;
  }
  u32 ShowBackdrop() {
    return sky.size() == 4 ? graphics.SetBackdrop(sky[0].c_str(), sky[1].c_str(), skySpeed, sky[2].c_str(),
                                                  cloudSpeed, sky[3].c_str())
                           : 0;
  }

  Cgraphics &graphics;
  Cgrid grid;
  std::vector<std::string> sky;
  f32 skySpeed = 0, cloudSpeed = 0;
  u32 objects = 0;
};

class ArenaScene : public fixture::GlScene {};

}  // namespace

TEST_F(ArenaScene, EveryArenaStandsUnderItsSkyFromAFixedCamera) {
  ClevelList levels;
  ASSERT_EQ(levels.levels.size(), 4u);
  const Mat4 view = MatrixLookAtLH(Vec3(0, 90, -150), Vec3(0, 0, 0), Vec3(0, 1, 0));
  const Mat4 projection = Projection();

  for (size_t n = 0; n < levels.levels.size(); ++n) {
    const LevelInfo &level = levels.levels[n];
    SCOPED_TRACE(level.name);
    // The previous arena leaves, as when a round ends.
    graphics->ClearBackdrop();
    graphics->GetObjects().ClearAll3dObjects();
    SceneryTarget target(*graphics);
    ASSERT_NE(ReadLevel(target, level.data), 0);
    ASSERT_EQ(target.objects, 1u);

    // The arena alone, on the key colour.
    const fixture::Frame arena = Draw(view, projection, kKey);
    std::vector<bool> mask(arena.pixels.size());
    size_t covered = 0;
    for (size_t i = 0; i < arena.pixels.size(); ++i) covered += (mask[i] = arena.pixels[i] != kKey);
    EXPECT_GT(covered, arena.pixels.size() * 2 / 5) << "the arena fills too little of the view";
    // The camera looks over the far rim: the top of the picture is open sky.
    for (u32 x = 0; x < arena.width; ++x) ASSERT_EQ(arena.At(x, 0), kKey) << x;

    // With the backdrop: every pixel is drawn, the arena's exactly as before
    // (it stands in front of the sky everywhere), the sky with detail.
    ASSERT_EQ(target.ShowBackdrop(), 1u);
    const fixture::Frame full = Draw(view, projection, kKey);
    Save(full, "arena_" + std::to_string(n) + ".png");
    size_t keyed = 0, moved = 0;
    std::set<u32> skyColours, allColours;
    for (size_t i = 0; i < full.pixels.size(); ++i) {
      keyed += full.pixels[i] == kKey;
      allColours.insert(full.pixels[i]);
      if (mask[i]) moved += full.pixels[i] != arena.pixels[i];
      else skyColours.insert(full.pixels[i]);
    }
    EXPECT_EQ(keyed, 0u) << "the backdrop leaves holes";
    EXPECT_EQ(moved, 0u) << "the backdrop shows through the arena";
    EXPECT_GT(skyColours.size(), 20u) << "a flat sky";
    EXPECT_GT(allColours.size(), 500u) << "a flat picture";
  }
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}
