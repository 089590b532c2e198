// The world's per-step sudden-death pass: nothing before the round time runs
// out, then the arena closes in both worlds, and only the client world draws
// the closing edges, in their one colour, into the additive quad list.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/graphics/PrimitiveBatches.h"
#include "Engine/graphics/TextureManager.h"
#include "Game/app/GameSetup.h"
#include "Game/world/World.h"

namespace {

// A square of four movable points at +-100 with one fixed point beyond; the
// square's edges are drawn during sudden death, the spur to the fixed point
// is not.
struct Arena {
  explicit Arena(u32 kind) {
    world.SetFlags(kind);
    world.SetBatches(&batches);
    batches.CreateQuadGroup(&world.quadGroup);
    batches.CreateLineGroup(&world.lineGroup);
    world.grid.Init(25, 300.0f);
    const f32 corners[4][2] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    for (const auto &c : corners) world.grid.AddPoint(LevelPoint{c[0], 0, c[1], c[0], 0, c[1], 6, 1});
    world.grid.AddPoint(LevelPoint{140, 0, 140, 140, 0, 140, 6, 0});
    for (u32 i = 0; i < 4; ++i) world.grid.AddEdge(LevelEdge{i, (i + 1) % 4, 1, 0});
    world.grid.AddEdge(LevelEdge{2, 4, 0, 0});
  }
  ~Arena() { world.Empty(); }

  f32 CornerX() {
    LevelPoint p;
    u32 it = 1;
    world.grid.NextPoint(&p, &it);
    return p.x;
  }
  std::vector<u32> Quads(u32 list) {
    std::vector<u32> colours;
    for (const QuadRecord *q = batches.GetQuadGroup(world.quadGroup)->head[list]; q; q = q->next)
      colours.push_back(q->corner[0].diffuse);
    return colours;
  }

  CtextureManager textures;
  CprimitiveBatches batches{&textures};
  Cworld world;
};

TEST(UpdateWalls, TheArenaClosesOnlyAfterTheRoundTimeAndOnlyTheClientDrawsIt) {
  GetGameSetup()->roundTime = 2;
  Arena client(Cworld::kClientWorld);
  const Vec3 c(0, 0, 0);
  client.batches.AddQuad(client.world.quadGroup, c, c, c, c, 0xFF00FF00u, 0);  // last step's drawing

  client.world.tick = 120;  // the time runs out: the warning, no move yet
  client.world.UpdateWalls();
  EXPECT_EQ(client.CornerX(), 100.0f);
  EXPECT_TRUE(client.Quads(0).empty());
  EXPECT_TRUE(client.Quads(1).empty());

  client.world.tick = 121 + 899;  // halfway
  client.world.UpdateWalls();
  EXPECT_FLOAT_EQ(client.CornerX(), 50.0f);
  EXPECT_EQ(client.Quads(1), std::vector<u32>(4, 0xBFB2CCE5u));  // the spur is not drawn

  Arena server(Cworld::kServerWorld);
  server.world.tick = 1020;
  server.world.UpdateWalls();
  EXPECT_FLOAT_EQ(server.CornerX(), 50.0f);
  EXPECT_TRUE(server.Quads(1).empty());

  GetGameSetup()->roundTime = 0;  // no limit, no sudden death
  Arena untimed(Cworld::kClientWorld);
  untimed.world.tick = 100000;
  untimed.world.UpdateWalls();
  EXPECT_EQ(untimed.CornerX(), 100.0f);
  EXPECT_TRUE(untimed.Quads(1).empty());
}

}  // namespace
