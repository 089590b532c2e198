// Sudden death: when it starts, how far the movable points have slid, and the
// sweep that burns trail walls in the closing edges' path.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/world/Grid.h"
#include "Game/world/NodePools.h"
#include "Game/world/SuddenDeath.h"

namespace {

TEST(SuddenDeath, StartsTheStepAfterTheRoundTimeAndHoldsAtTheOrigin) {
  struct Case {
    u32 tick;
    i32 roundSeconds;
    u32 step;
  };
  const Case cases[] = {
      {0, 0, 0},           {100000, 0, 0},        {100000, -5, 0},     // no limit, no sudden death
      {5999, 100, 0},      {6000, 100, 0},        {6001, 100, 1},      {6002, 100, 2},
      {7800, 100, 1800},   {4000000000u, 30000000, 2200000000u},  // 60 x T does not wrap
      {5, 2147483647, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "tick " << c.tick << " T " << c.roundSeconds);
    EXPECT_EQ(SuddenDeathStep(c.tick, c.roundSeconds), c.step);
  }
  EXPECT_EQ(SuddenDeathFactor(0), 1.0f);
  EXPECT_EQ(SuddenDeathFactor(1), 1.0f - 1.0f / 1800.0f);
  EXPECT_EQ(SuddenDeathFactor(900), 0.5f);
  EXPECT_EQ(SuddenDeathFactor(1800), 0.0f);
  EXPECT_EQ(SuddenDeathFactor(3600), 0.0f);  // never past the origin and out again
  EXPECT_EQ(ColourToArgb(kSuddenDeathEdgeColour), 0xBFB2CCE5u);  // A 191, R 178, G 204, B 229
}

// A 200 x 200 square arena whose corner (100, 100) is fixed; edges 0 and 3
// join two movable points, edges 1 and 2 a movable and the fixed one.
class ClosingArena : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(grid.Init(25, 300.0f), 1u);
    grid.BindPools(&pools);
    const f32 corners[4][2] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    for (int i = 0; i < 4; ++i) {
      const f32 x = corners[i][0], z = corners[i][1];
      grid.AddPoint(LevelPoint{x, 2, z, x, 2, z, 6, i == 2 ? 0u : 1u});
    }
    for (u32 i = 0; i < 4; ++i) ASSERT_EQ(grid.AddEdge(LevelEdge{i, (i + 1) % 4, 1, 0xFFFFFFFFu}), 1u);
  }

  LevelPoint PointAt(u32 index) const {
    LevelPoint p;
    grid.NextPoint(&p, &index);
    return p;
  }

  bool EdgeListedAt(f32 x, f32 z, u32 edgeIndex) const {
    u32 id = 0;
    for (u32 it = 0; grid.CellAt(x, z)->NextEdge(&id, &it);) {
      if (id == edgeIndex) return true;
    }
    return false;
  }

  // A live trail wall on the ground line p0 -> p1, entered in the grid as the
  // world enters frozen walls.
  CtrailSegment *Wall(f32 x0, f32 z0, f32 x1, f32 z1) {
    CtrailSegment *wall = nullptr;
    EXPECT_EQ(pools.AllocSegment(&wall, 1), 1u);
    wall->corners[0] = Vec3(x0, 0.6f, z0);
    wall->corners[1] = Vec3(x1, 0.6f, z1);
    wall->corners[2] = Vec3(x0, 2.6f, z0);
    wall->corners[3] = Vec3(x1, 2.6f, z1);
    u32 id = wall->id;
    EXPECT_EQ(grid.RasteriseSegment(wall->corners[1], wall->corners[0], GridAddObjectCallback, &id), 1u);
    return wall;
  }

  CnodePools pools;
  Cgrid grid;
};

TEST_F(ClosingArena, PointsAreRecomputedFromTheirInitialPlaceEveryStep) {
  CloseArena(grid, pools, 1, false);
  const f32 first = 1.0f - 1.0f / 1800.0f;
  EXPECT_EQ(PointAt(0).x, -100.0f * first);
  EXPECT_EQ(PointAt(0).y, 2.0f * first);  // height above the floor scales too
  EXPECT_EQ(PointAt(0).initialX, -100.0f);

  // Two steps in, the points are where step 2 puts them, not moved twice.
  CloseArena(grid, pools, 2, false);
  EXPECT_EQ(PointAt(1).z, -100.0f * (1.0f - 2.0f / 1800.0f));

  // A tick that jumps (a late joiner) lands straight on that step's place.
  CloseArena(grid, pools, 900, false);
  EXPECT_EQ(PointAt(3).x, -50.0f);
  EXPECT_EQ(PointAt(3).z, 50.0f);
  // The fixed corner never moves.
  EXPECT_EQ(PointAt(2).x, 100.0f);
  EXPECT_EQ(PointAt(2).z, 100.0f);
  // The edges are listed where they now stand, no longer where they stood.
  EXPECT_TRUE(EdgeListedAt(0, -50, 0));
  EXPECT_FALSE(EdgeListedAt(0, -100, 0));
  EXPECT_TRUE(EdgeListedAt(-50, 0, 3));
  EXPECT_FALSE(EdgeListedAt(-100, 0, 3));

  // Past the end every movable point stays at the origin.
  CloseArena(grid, pools, 5000, false);
  EXPECT_EQ(PointAt(0).x, 0.0f);
  EXPECT_EQ(PointAt(0).z, 0.0f);
  EXPECT_EQ(PointAt(2).x, 100.0f);
}

TEST_F(ClosingArena, OnlyEdgesBetweenTwoMovablePointsBurnTheWallsTheyCross) {
  CtrailSegment *across = Wall(0, -55, 0, -45);         // crosses edge 0 at z = -50
  CtrailSegment *along = Wall(-20, -50, -10, -50);      // lies on edge 0's new line
  CtrailSegment *underFixed = Wall(70, 25, 80, 25);     // crosses edge 1 (movable to fixed)
  CtrailSegment *inside = Wall(0, 0, 5, 0);
  CloseArena(grid, pools, 900, true);
  EXPECT_EQ(across->alive, 0);
  EXPECT_EQ(along->alive, 0);
  EXPECT_EQ(underFixed->alive, 1);
  EXPECT_EQ(inside->alive, 1);
}

TEST(SuddenDeathSweep, CollapsedEdgesAndPointsAtTheOriginStayFinite) {
  CnodePools pools;
  Cgrid grid;
  ASSERT_EQ(grid.Init(25, 300.0f), 1u);
  // A point at the origin, an edge from it, and an edge of zero length.
  grid.AddPoint(LevelPoint{0, 0, 0, 0, 0, 0, 5, 1});
  grid.AddPoint(LevelPoint{40, 0, 0, 40, 0, 0, 5, 1});
  grid.AddPoint(LevelPoint{40, 0, 0, 40, 0, 0, 5, 1});
  grid.AddEdge(LevelEdge{0, 1, 1, 0});
  grid.AddEdge(LevelEdge{1, 2, 1, 0});
  CtrailSegment *wall = nullptr;
  ASSERT_EQ(pools.AllocSegment(&wall, 1), 1u);
  wall->corners[0] = Vec3(20, 0.6f, -3);
  wall->corners[1] = Vec3(20, 0.6f, 3);
  u32 id = wall->id;
  grid.RasteriseSegment(wall->corners[1], wall->corners[0], GridAddObjectCallback, &id);

  for (u32 k : {1u, 900u, 1799u, 1800u, 1801u}) {
    SCOPED_TRACE(k);
    CloseArena(grid, pools, k, true);
    LevelPoint p;
    for (u32 it = 0; grid.NextPoint(&p, &it);) {
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
  }
  // The edge from the origin swept through the wall on its way in.
  EXPECT_EQ(wall->alive, 0);
}

}  // namespace
