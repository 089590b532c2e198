// Neon trails: the spring chain, the cut into walls, hits on the live chain,
// the walls' decay and a trail left running over the arena grid.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/util/Timer.h"
#include "Game/world/Grid.h"
#include "Game/world/NodePools.h"
#include "Game/world/Smog.h"
#include "Game/world/Trail.h"

namespace {

class TrailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrameCount();
    trail.SetOwner(3);
    trail.SetColour(255, 51, 0, 255);
    ASSERT_EQ(trail.Init(VehicleTrail({0, 0.6f, 0}, {1, 0, 0})), 1);
  }
  void TearDown() override { trail.Destroy(); }

  // One game step with the anchor at `anchor`, heading +x.
  int Step(const Vec3 &anchor, u8 emit = 0) {
    IncrementFrameCount();
    return trail.Update(&pools, anchor, {1, 0, 0}, emit);
  }
  std::vector<CtrailSegment *> PopAll() {
    std::vector<CtrailSegment *> walls;
    CtrailSegment *w = nullptr;
    while (trail.PopSegment(&w)) walls.push_back(w);
    return walls;
  }

  CnodePools pools;
  Ctrail trail;
};

}  // namespace

TEST_F(TrailTest, APointEveryEightStepsAndAWallOnceTheChainIsFull) {
  ASSERT_TRUE(trail.IsActive());
  ASSERT_EQ(trail.GetPointCount(), 2u);
  EXPECT_EQ(trail.GetPoint(0).position, Vec3(-0.85f, 0.6f, 0));
  EXPECT_EQ(trail.GetPoint(1).position, trail.GetPoint(0).position);

  // Reset on an active trail changes nothing.
  trail.Reset({50, 0.6f, 50}, {0, 0, 1});
  EXPECT_EQ(trail.GetPoint(0).position, Vec3(-0.85f, 0.6f, 0));

  std::vector<u32> wallSteps;
  for (u32 s = 1; s <= 120; ++s) {
    ASSERT_EQ(Step({0.25f * static_cast<f32>(s), 0.6f, 0}), 1);
    const u32 expected = s < 48 ? 2 + s / 8 : 7;
    ASSERT_EQ(trail.GetPointCount(), expected) << "step " << s;
    const std::vector<CtrailSegment *> walls = PopAll();
    ASSERT_LE(walls.size(), 1u);
    if (!walls.empty()) {
      wallSteps.push_back(s);
      EXPECT_EQ(walls[0]->owner, 3);
      EXPECT_EQ(walls[0]->alive, 1);
    }
  }
  EXPECT_EQ(wallSteps, (std::vector<u32>{48, 56, 64, 72, 80, 88, 96, 104, 112, 120}));
  EXPECT_EQ(pools.GetLiveWallCount(), 10u);
}

TEST_F(TrailTest, AVehicleStandingStillStillCutsWalls) {
  std::vector<CtrailSegment *> walls;
  for (int s = 0; s < 80; ++s) {
    Step({0, 0.6f, 0});
    for (CtrailSegment *w : PopAll()) walls.push_back(w);
  }
  ASSERT_EQ(walls.size(), 5u);  // steps 48, 56, 64, 72, 80
  for (CtrailSegment *w : walls) {
    EXPECT_EQ(w->corners[0], w->corners[1]);
    EXPECT_EQ(w->corners[0], Vec3(-0.85f, 0.6f, 0));
    EXPECT_EQ(w->corners[2], Vec3(-0.85f, 1.35f, 0));
    EXPECT_FLOAT_EQ(w->colour[0], 1.0f);
    EXPECT_FLOAT_EQ(w->colour[1], 0.2f);
    EXPECT_FLOAT_EQ(w->colour[2], 0.0f);
  }
}

// The head is pinned to the anchor; the next point is pulled after it by a
// spring that only pulls, and coasts with damping.
TEST_F(TrailTest, SpringsPullTheChainAfterTheHead) {
  trail.Destroy();
  ASSERT_EQ(trail.Init(VehicleTrail({0, 0.6f, 0.85f}, {0, 0, 1})), 1);
  auto step = [&](f32 headZ) {
    IncrementFrameCount();
    trail.Update(&pools, {0, 0.6f, headZ + 0.85f}, {0, 0, 1}, 0);
  };
  step(1.0f);  // the link is still at rest: nothing pulls
  step(2.0f);  // stretched exactly to its rest length (1): still nothing
  EXPECT_NEAR(trail.GetPoint(1).position.z, 0.0f, 1e-5f);
  step(2.5f);  // rest 0.5, length 2: v = 2 x 0.7 x 1.5 / 2 = 1.05
  EXPECT_EQ(trail.GetPoint(0).position, Vec3(0, 0.6f, 2.5f));
  EXPECT_NEAR(trail.GetPoint(1).position.z, 1.05f, 1e-5f);
  EXPECT_NEAR(trail.GetPoint(1).velocity.z, 0.63f, 1e-5f);
  step(2.5f);  // the head stands: no spring, the point coasts
  EXPECT_NEAR(trail.GetPoint(1).position.z, 1.68f, 1e-5f);
  step(7.5f);  // rest 5 is longer than the link (0.82): a spring never pushes
  EXPECT_NEAR(trail.GetPoint(1).position.z, 2.058f, 1e-5f);
  EXPECT_NEAR(trail.GetPoint(1).velocity.z, 0.2268f, 1e-5f);
  EXPECT_EQ(trail.GetPoint(1).position.x, 0.0f);
}

TEST_F(TrailTest, HitTestOnTheLiveChain) {
  const f32 onHead[4] = {-0.85f, 0.6f, 0, 1.0f};
  // Right after Reset the two points coincide: a link of no length hits nothing,
  // and the temporary wall for the shard burst goes back to its pool.
  EXPECT_FALSE(trail.HitTest(&pools, onHead, {1, 0, 0}, 20, 1));
  EXPECT_EQ(pools.GetLiveWallCount(), 0u);
  CtrailSegment *probe = nullptr;
  ASSERT_EQ(pools.AllocSegment(&probe, 1), 1u);
  pools.FreeSegment(probe);

  for (int s = 1; s <= 40; ++s) Step({0.25f * static_cast<f32>(s), 0.6f, 0});
  const Vec3 mid = (trail.GetPoint(1).position + trail.GetPoint(2).position) * 0.5f;
  const f32 onChain[4] = {mid.x, mid.y, mid.z + 0.4f, 0.5f};
  const f32 beside[4] = {mid.x, mid.y, mid.z + 0.6f, 0.5f};
  EXPECT_TRUE(trail.HitTest(&pools, onChain, {0, 0, -1}, 20, 0));
  EXPECT_TRUE(trail.HitTest(&pools, onChain, {0, 0, -1}, 20, 1));
  EXPECT_FALSE(trail.HitTest(&pools, beside, {0, 0, -1}, 20, 1));
  EXPECT_EQ(pools.GetLiveWallCount(), 0u);
  // The node lent for the hit is the one that comes back next.
  CtrailSegment *again = nullptr;
  ASSERT_EQ(pools.AllocSegment(&again, 1), 1u);
  EXPECT_EQ(again, probe);
}

TEST_F(TrailTest, WallsAreTakenOldestFirstAndJoinUp) {
  for (int s = 1; s <= 64; ++s) Step({0.25f * static_cast<f32>(s), 0.6f, 0});
  CtrailSegment *first = nullptr, *second = nullptr, *third = nullptr, *none = nullptr;
  ASSERT_TRUE(trail.PopSegment(&first));
  ASSERT_TRUE(trail.PopSegment(&second));
  ASSERT_TRUE(trail.PopSegment(&third));
  EXPECT_FALSE(trail.PopSegment(&none));
  // Each wall runs from the older point to the newer; the next wall starts
  // where the last one ended.
  EXPECT_LT(first->corners[0].x, first->corners[1].x);
  EXPECT_EQ(second->corners[0], first->corners[1]);
  EXPECT_EQ(third->corners[0], second->corners[1]);
}

TEST_F(TrailTest, SmogFillsEverySlotAtTheHeadOnTheFirstEmitStep) {
  ASSERT_EQ(trail.GetParticleSlotCount(), 20u);
  Step({0, 0.6f, 0}, 0);
  for (u32 i = 0; i < 20; ++i) EXPECT_EQ(trail.GetParticle(i), nullptr);
  Step({0, 0.6f, 0}, 1);
  for (u32 i = 0; i < 20; ++i) {
    const CsmogParticle *p = trail.GetParticle(i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->position, trail.GetPoint(0).position);
    EXPECT_EQ(p->direction, Vec3(-1, 0, 0));
    EXPECT_GE(p->lifetime, 0.1125f);
    EXPECT_LE(p->lifetime, 0.1875f);
    EXPECT_GE(p->radius, 0.0f);
    EXPECT_LE(p->radius, 0.45f);
    EXPECT_EQ(p->birthTick, GetFrameCount());
  }
  // Full slots take nothing more from the pool.
  CsmogParticle *held = trail.GetParticle(7);
  Step({0, 0.6f, 0}, 1);
  EXPECT_EQ(trail.GetParticle(7), held);
}

TEST_F(TrailTest, DestroyGivesEverythingBackAndMayBeCalledTwice) {
  for (int s = 1; s <= 64; ++s) Step({0.25f * static_cast<f32>(s), 0.6f, 0}, 1);
  ASSERT_EQ(pools.GetLiveWallCount(), 3u);  // cut, not yet taken
  std::vector<CsmogParticle *> particles;
  for (u32 i = 0; i < trail.GetParticleSlotCount(); ++i) particles.push_back(trail.GetParticle(i));

  trail.Destroy();
  EXPECT_EQ(pools.GetLiveWallCount(), 0u);
  for (CsmogParticle *p : particles) EXPECT_EQ(p->birthTick, kNodeFree);
  EXPECT_EQ(trail.GetPointCount(), 0u);
  EXPECT_FALSE(trail.IsActive());
  EXPECT_EQ(trail.GetParticleSlotCount(), 0u);
  trail.Destroy();
  EXPECT_EQ(Step({0, 0.6f, 0}, 1), 1);  // a destroyed trail does nothing
  EXPECT_EQ(pools.GetLiveWallCount(), 0u);

  // The pool hands the particles out again, last given back first.
  CsmogParticle *again = nullptr;
  ASSERT_EQ(pools.AllocSmog(&again), 1u);
  EXPECT_EQ(again, particles.back());
}

TEST_F(TrailTest, DeactivateStopsTheChainAndResetReturnsUntakenWalls) {
  for (int s = 1; s <= 50; ++s) Step({0.25f * static_cast<f32>(s), 0.6f, 0});
  ASSERT_EQ(pools.GetLiveWallCount(), 1u);
  trail.Deactivate();
  const Vec3 head = trail.GetPoint(0).position;
  for (int s = 0; s < 20; ++s) Step({40, 0.6f, 40});
  EXPECT_EQ(trail.GetPoint(0).position, head);

  trail.Reset({10, 0.6f, 10}, {0, 0, 1});
  EXPECT_TRUE(trail.IsActive());
  EXPECT_EQ(pools.GetLiveWallCount(), 0u);
  CtrailSegment *w = nullptr;
  EXPECT_FALSE(trail.PopSegment(&w));
  EXPECT_EQ(trail.GetPointCount(), 2u);
  EXPECT_EQ(trail.GetPoint(1).position, Vec3(10, 0.6f, 9.15f));
  // Timing starts again from the reset: the first wall comes 48 steps later.
  for (int s = 1; s < 48; ++s) Step({10, 0.6f, 10});
  EXPECT_FALSE(trail.PopSegment(&w));
  Step({10, 0.6f, 10});
  EXPECT_TRUE(trail.PopSegment(&w));
}

// With no wall node to be had (no pool at all here) the due wall is owed: the
// chain holds one point more, never grows past that, and the wall is cut at
// the next emission that gets a node.
TEST_F(TrailTest, AWallThePoolCannotGiveIsCutAtTheNextEmission) {
  for (int s = 1; s < 48; ++s) Step({0.25f * static_cast<f32>(s), 0.6f, 0});
  IncrementFrameCount();
  EXPECT_EQ(trail.Update(nullptr, {12, 0.6f, 0}, {1, 0, 0}, 0), 0);
  EXPECT_EQ(trail.GetPointCount(), 8u);
  for (int s = 0; s < 8; ++s) {
    IncrementFrameCount();
    trail.Update(nullptr, {12, 0.6f, 0}, {1, 0, 0}, 0);
    ASSERT_EQ(trail.GetPointCount(), 8u);
  }
  for (int s = 0; s < 8; ++s) Step({12, 0.6f, 0});
  EXPECT_EQ(trail.GetPointCount(), 7u);
  EXPECT_EQ(PopAll().size(), 2u);  // the owed wall and the one due now
}

TEST(TrailSetUp, ADescriptorWithoutPointsOrEmissionsGivesAnIdleTrail) {
  CnodePools pools;
  for (int broken = 0; broken < 2; ++broken) {
    TrailDescriptor d = VehicleTrail({0, 0.6f, 0}, {1, 0, 0});
    (broken ? d.pointsPerSecond : d.maxPoints) = 0;
    Ctrail trail;
    EXPECT_EQ(trail.Init(d), 0);
    EXPECT_EQ(trail.Reset({0, 0.6f, 0}, {1, 0, 0}), 1);
    EXPECT_EQ(trail.GetPointCount(), 0u);
    for (int s = 0; s < 60; ++s) {
      IncrementFrameCount();
      EXPECT_EQ(trail.Update(&pools, {0, 0.6f, 0}, {1, 0, 0}, 1), 1);
    }
    const f32 sphere[4] = {0, 0.6f, 0, 5};
    EXPECT_FALSE(trail.HitTest(&pools, sphere, {1, 0, 0}, 0, 1));
    Vec3 last, middle;
    EXPECT_EQ(trail.GetChainEnds(&last, &middle), 0);
    EXPECT_EQ(pools.GetLiveWallCount(), 0u);
  }
}

TEST(TrailWall, DamageFallsFromFullAtBirthToGoneAtSixtyTimesTheLifetime) {
  CnodePools pools;
  CtrailSegment *wall = nullptr;
  ASSERT_EQ(pools.AllocSegment(&wall, 0), 1u);
  wall->SetLife(1000, 2, 40.0f);
  struct Case {
    u32 now;
    int living;
    f32 damage;
  } cases[] = {{1000, 1, 40.0f}, {1030, 1, 30.0f}, {1060, 1, 20.0f}, {1119, 1, 40.0f / 120.0f}, {1120, 0, 0}};
  for (const Case &c : cases) {
    f32 fade = -1;
    EXPECT_EQ(wall->Decay(c.now, &fade), c.living) << c.now;
    if (c.living) {
      EXPECT_NEAR(wall->currentDamage, c.damage, 1e-4f) << c.now;
      EXPECT_NEAR(fade, c.damage / 40.0f, 1e-6f);
    }
  }
  // The age is an unsigned difference: a wrapped frame counter still ages it right.
  wall->SetLife(0xFFFFFFF0u, 1, 10.0f);
  EXPECT_EQ(wall->Decay(0x10u), 1);
  EXPECT_FLOAT_EQ(wall->currentDamage, 10.0f * (1.0f - 32.0f / 60.0f));
  // No lifetime: gone at the first pass. Killed by a hit: gone at once.
  wall->SetLife(5, 0, 10.0f);
  EXPECT_EQ(wall->Decay(5), 0);
  wall->SetLife(5, 3, 10.0f);
  wall->alive = 0;
  EXPECT_EQ(wall->Decay(6), 0);
}

namespace {

struct CellCheck {
  u32 id;
  u32 missing;
};
u32 CountMissing(CgridCell *cell, void *argument) {
  CellCheck *check = static_cast<CellCheck *>(argument);
  // AddObject refuses an id that is already listed.
  if (cell->AddObject(check->id)) {
    cell->RemoveObject(check->id);
    ++check->missing;
  }
  return 1;
}
u32 CountCells(CgridCell *, void *argument) {
  ++*static_cast<u32 *>(argument);
  return 1;
}

}  // namespace

// A vehicle circling the arena for a while: walls appear every 8 steps, live
// for their lifetime and leave the grid again, and at every moment the grid
// lists exactly the live walls along their ground lines.
TEST(TrailInArena, ACirclingTrailLeavesExactlyItsLiveWallsInTheGrid) {
  ResetFrameCount();
  CnodePools pools;
  Cgrid grid;
  grid.BindPools(&pools);
  ASSERT_EQ(grid.Init(25, 300.0f), 1u);
  Ctrail trail;
  trail.SetOwner(5);
  trail.SetColour(0, 200, 255, 255);
  const f32 radius = 60.0f, angularSpeed = 0.01f;
  auto anchorAt = [&](u32 step) {
    const f32 a = angularSpeed * static_cast<f32>(step);
    return Vec3(radius * std::cos(a), 0.6f, radius * std::sin(a));
  };
  auto headingAt = [&](u32 step) {
    const f32 a = angularSpeed * static_cast<f32>(step);
    return Vec3(-std::sin(a), 0, std::cos(a));
  };
  TrailDescriptor d = VehicleTrail(anchorAt(0), headingAt(0));
  ASSERT_EQ(trail.Init(d), 1);

  const i32 lifetime = 3;
  const u32 span = 60 * lifetime;
  CtrailSegment *previous = nullptr;
  u32 wallsMade = 0;
  for (u32 step = 1; step <= 4000; ++step) {
    IncrementFrameCount();
    const u32 now = GetFrameCount();
    ASSERT_EQ(trail.Update(&pools, anchorAt(step), headingAt(step), step % 2), 1);
    CtrailSegment *wall = nullptr;
    while (trail.PopSegment(&wall)) {
      wall->SetLife(now, lifetime, 30.0f);
      if (previous && previous->alive) {
        EXPECT_EQ(wall->corners[0], previous->corners[1]);
      }
      previous = wall;
      ++wallsMade;
      u32 id = wall->id;
      ASSERT_EQ(grid.RasteriseSegment(wall->corners[1], wall->corners[0], GridAddObjectCallback, &id), 1u);
    }
    // The world's wall pass.
    for (CtrailSegment *w = pools.FirstActiveSegment(); w;) {
      CtrailSegment *next = w->NextActive();
      if (!w->Decay(now)) {
        const Vec3 a = w->corners[1], b = w->corners[0];
        u32 id = w->id;
        ASSERT_EQ(pools.FreeSegment(w), 1u);
        ASSERT_EQ(grid.RasteriseSegment(a, b, GridRemoveObjectCallback, &id), 1u);
      }
      w = next;
    }

    if (step % 97 != 0) continue;
    // Walls are born at steps 48, 56, ... and live while younger than `span`.
    u32 expected = 0;
    for (u32 b = 48; b <= step; b += 8) expected += (step - b < span);
    ASSERT_EQ(pools.GetLiveWallCount(), expected) << "step " << step;
    u32 listings = 0, cellsCrossed = 0;
    for (CtrailSegment *w = pools.FirstActiveSegment(); w; w = w->NextActive()) {
      CellCheck check{w->id, 0};
      grid.RasteriseSegment(w->corners[1], w->corners[0], CountMissing, &check);
      ASSERT_EQ(check.missing, 0u);
      grid.RasteriseSegment(w->corners[1], w->corners[0], CountCells, &cellsCrossed);
    }
    for (u32 r = 0; r < 25; ++r) {
      for (u32 c = 0; c < 25; ++c) {
        u32 id = 0, it = 0;
        while (grid.CellAtIndex(c, r)->NextObject(&id, &it)) {
          const CtrailSegment *w = pools.ResolveSegment(id);
          ASSERT_NE(w, nullptr);
          ASSERT_EQ(w->alive, 1);
          ++listings;
        }
      }
    }
    EXPECT_EQ(listings, cellsCrossed) << "a cell lists a wall that is not there";
  }
  EXPECT_EQ(wallsMade, (4000 - 48) / 8 + 1);
  trail.Destroy();
  pools.Clear();
}
