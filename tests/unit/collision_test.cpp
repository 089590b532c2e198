// The collision and damage rules of one vehicle's turn, in the server world
// (damage applied, deaths decided) and the client world (hits only).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Game/world/Collisions.h"
#include "unit/support/arena_fixture.h"

namespace {

constexpr Vec3 kNorth(0, 0, 1);
constexpr Vec3 kEast(1, 0, 0);

struct Outcome {
  f32 shield, armour;
  bool dead;
  u8 killer;
};

struct Case {
  const char *name;
  u32 world;  // Cworld::kServerWorld or kClientWorld
  // Builds the scene; slot 0 is the vehicle whose turn is run.
  std::function<void(fixture::Arena &, Cworld &)> build;
  Outcome first;
  // Slot 1, when the scene has one.
  bool hasSecond;
  Outcome second;
};

class CollisionTest : public ::testing::Test {
 protected:
  fixture::Arena arena;
};

// One turn of slot 0, then one of slot 1 when there is one (damage dealt to a
// later slot is applied in its own turn).
void RunTurns(Cworld &world) {
  f32 damage[8] = {};
  for (u32 i = 0; i < world.GetPlayerCount(); ++i) CollideVehicle(world, i, damage);
}

TEST_F(CollisionTest, TurnOutcomes) {
  const Case cases[] = {
      {"two walls: both die, only the first hurts", Cworld::kServerWorld,
       [](fixture::Arena &a, Cworld &w) {
         w.AddPlayer(a.Fit(new Cvehicle, 1, Vec3(10, 0.3f, 10), kNorth));
         // Across the front sphere (z = 11) and the back one (z = 9).
         a.Wall(w, 5, Vec3(9, 0, 11), Vec3(11, 0, 11), 30);
         a.Wall(w, 6, Vec3(9, 0, 9), Vec3(11, 0, 9), 20);
       },
       {20, 100, false, 5}, false, {}},
      {"edge in the server world kills, credited to the arena", Cworld::kServerWorld,
       [](fixture::Arena &a, Cworld &w) {
         w.AddPlayer(a.Fit(new Cvehicle, 1, Vec3(0, 0.5f, 59), kNorth));
         fixture::Arena::Edge(w, Vec3(-60, 0, 60), Vec3(60, 0, 60));
       },
       {0, 0, true, 255}, false, {}},
      {"edge in the client world deals nothing", Cworld::kClientWorld,
       [](fixture::Arena &a, Cworld &w) {
         w.AddPlayer(a.Fit(new Cvehicle, 1, Vec3(0, 0.5f, 59), kNorth));
         fixture::Arena::Edge(w, Vec3(-60, 0, 60), Vec3(60, 0, 60));
       },
       {50, 100, false, 255}, false, {}},
      {"equal totals kill both", Cworld::kServerWorld,
       [](fixture::Arena &a, Cworld &w) {
         w.AddPlayer(a.Fit(new Cvehicle, 1, Vec3(0, 0.5f, 0), kNorth, 50, 100));
         w.AddPlayer(a.Fit(new Cvehicle, 2, Vec3(0.8f, 0.5f, 0), kNorth, 100, 50));
       },
       {0, 0, true, 2}, true, {0, 0, true, 1}},
      {"the stronger keeps the difference", Cworld::kServerWorld,
       [](fixture::Arena &a, Cworld &w) {
         w.AddPlayer(a.Fit(new Cvehicle, 1, Vec3(0, 0.5f, 0), kNorth, 50, 100));
         w.AddPlayer(a.Fit(new Cvehicle, 2, Vec3(0, 0.5f, 1.8f), kEast, 20, 30));
       },
       {0, 100, false, 2}, true, {0, 0, true, 1}},
      {"edge then live trail: the trail's owner is credited", Cworld::kServerWorld,
       [](fixture::Arena &a, Cworld &w) {
         w.AddPlayer(a.Fit(new Cvehicle, 1, Vec3(0, 0.6f, 59), kNorth));
         fixture::Arena::Edge(w, Vec3(-60, 0, 60), Vec3(60, 0, 60));
         // A trail whose chain runs through the vehicle, its owner far away.
         Cvehicle *owner = a.Fit(new Cvehicle, 7, Vec3(-20, 0.6f, 0), kEast);
         w.AddPlayer(owner);
         owner->trail.Deactivate();
         owner->trail.Reset(Vec3(-3, 0.6f, 59), kEast);
         for (int k = 0; k < 8; ++k) IncrementFrameCount();
         owner->trail.Update(&w.pools, Vec3(4, 0.6f, 59), kEast, 0);
       },
       {0, 0, true, 7}, true, {50, 100, false, 0}},
      {"live trail alone: its neon damage is dealt and its owner credited", Cworld::kServerWorld,
       [](fixture::Arena &a, Cworld &w) {
         w.AddPlayer(a.Fit(new Cvehicle, 1, Vec3(0, 0.6f, 30), kNorth));
         Cvehicle *owner = a.Fit(new Cvehicle, 7, Vec3(-20, 0.6f, 0), kEast);
         w.AddPlayer(owner);
         owner->trail.Deactivate();
         owner->trail.Reset(Vec3(-3, 0.6f, 30), kEast);
         for (int k = 0; k < 8; ++k) IncrementFrameCount();
         owner->trail.Update(&w.pools, Vec3(4, 0.6f, 30), kEast, 0);
       },
       {10, 100, false, 7}, true, {50, 100, false, 0}},
      {"cutting in right behind a vehicle: the newest link of its trail hurts", Cworld::kServerWorld,
       [](fixture::Arena &a, Cworld &w) {
         w.AddPlayer(a.Fit(new Cvehicle, 1, Vec3(7, 0.6f, 30), kNorth));
         // The owner drove from x = -3 to 12; its newest link runs from the
         // point pushed in at x = 4 up to its head, the older one from there
         // back to x = -3 and out of reach.
         Cvehicle *owner = a.Fit(new Cvehicle, 7, Vec3(12, 0.6f, 30), kEast);
         w.AddPlayer(owner);
         owner->trail.Deactivate();
         owner->trail.Reset(Vec3(-3, 0.6f, 30), kEast);
         for (int k = 0; k < 8; ++k) IncrementFrameCount();
         owner->trail.Update(&w.pools, Vec3(4, 0.6f, 30), kEast, 0);
         IncrementFrameCount();
         owner->trail.Update(&w.pools, Vec3(12, 0.6f, 30), kEast, 0);
       },
       {10, 100, false, 7}, true, {50, 100, false, 0}},
      {"far apart: no collision whatever the other spheres", Cworld::kServerWorld,
       [](fixture::Arena &a, Cworld &w) {
         // Nose to nose, the front spheres overlapping, the centres 9.5 apart.
         w.AddPlayer(a.Fit(new Cvehicle, 1, Vec3(0, 0.5f, 0), kNorth, 50, 100, fixture::Arena::kLongModel));
         w.AddPlayer(a.Fit(new Cvehicle, 2, Vec3(0, 0.5f, 9.5f), Vec3(0, 0, -1), 50, 100, fixture::Arena::kLongModel));
       },
       {50, 100, false, 0}, true, {50, 100, false, 0}},
      {"no model: nothing touches it", Cworld::kServerWorld,
       [](fixture::Arena &a, Cworld &w) {
         Cvehicle *v = a.Fit(new Cvehicle, 1, Vec3(0, 0.5f, 59), kNorth);
         v->model = nullptr;
         w.AddPlayer(v);
         fixture::Arena::Edge(w, Vec3(-60, 0, 60), Vec3(60, 0, 60));
       },
       {50, 100, false, 0}, false, {}},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ResetFrameCount();
    Cworld world;
    arena.Prepare(world, c.world);
    c.build(arena, world);
    RunTurns(world);
    const Outcome *expected[2] = {&c.first, &c.second};
    for (u32 slot = 0; slot < (c.hasSecond ? 2u : 1u); ++slot) {
      const Cvehicle &v = *world.GetPlayer(slot);
      EXPECT_FLOAT_EQ(v.shield, expected[slot]->shield) << "slot " << slot;
      EXPECT_FLOAT_EQ(v.armour, expected[slot]->armour) << "slot " << slot;
      EXPECT_EQ(v.HasState(Cvehicle::kDead), expected[slot]->dead) << "slot " << slot;
      EXPECT_EQ(v.killerId, expected[slot]->killer) << "slot " << slot;
      const bool touched = expected[slot]->killer != 0;
      EXPECT_EQ(v.HasState(Cvehicle::kHit), touched) << "slot " << slot;
    }
  }
}

TEST_F(CollisionTest, TouchedWallsDieInBothWorlds) {
  for (u32 kind : {Cworld::kServerWorld, Cworld::kClientWorld}) {
    Cworld world;
    arena.Prepare(world, kind);
    world.AddPlayer(arena.Fit(new Cvehicle, 1, Vec3(10, 0.3f, 10), kNorth));
    CtrailSegment *front = arena.Wall(world, 5, Vec3(9, 0, 11), Vec3(11, 0, 11), 30);
    CtrailSegment *back = arena.Wall(world, 6, Vec3(9, 0, 9), Vec3(11, 0, 9), 20);
    CtrailSegment *clear = arena.Wall(world, 6, Vec3(20, 0, 9), Vec3(22, 0, 9), 20);
    RunTurns(world);
    EXPECT_EQ(front->alive, 0);
    EXPECT_EQ(back->alive, 0);
    EXPECT_EQ(clear->alive, 1);
  }
}

TEST_F(CollisionTest, WallHitSkipsTheLiveTrails) {
  Cworld world;
  arena.Prepare(world, Cworld::kServerWorld);
  Cvehicle *v = arena.Fit(new Cvehicle, 1, Vec3(0, 0.3f, 30), kNorth);
  world.AddPlayer(v);
  arena.Wall(world, 5, Vec3(-1, 0, 31), Vec3(1, 0, 31), 30);
  Cvehicle *owner = arena.Fit(new Cvehicle, 7, Vec3(-40, 0.6f, 0), kEast);
  world.AddPlayer(owner);
  owner->trail.Deactivate();
  owner->trail.Reset(Vec3(-3, 0.6f, 30), kEast);
  for (int k = 0; k < 8; ++k) IncrementFrameCount();
  owner->trail.Update(&world.pools, Vec3(4, 0.6f, 30), kEast, 0);
  RunTurns(world);
  EXPECT_EQ(v->killerId, 5);
  EXPECT_FLOAT_EQ(v->shield, 20);  // the wall's 30, not the trail's 40 as well
}

// The client world's side of a vehicle that circles onto its own trail: the
// trail's older wall is hit as anyone's is, dies and goes down in shards, and
// the hit is the vehicle's own; the client decides no death. The walls are
// laid by the vehicle's own driving, steps of the world as the client runs them.
TEST_F(CollisionTest, AVehicleCirclingOntoItsOwnTrailBreaksItsWallInTheClientWorld) {
  ResetFrameCount();
  Cworld world;
  arena.Prepare(world, Cworld::kClientWorld);
  // Half a unit a step, a quarter turn a second: round in four seconds, on
  // walls that last ten.
  Cvehicle *v = arena.Fit(new Cvehicle, 1, Vec3(0, 0.6f, 0), kNorth);
  v->SetState(Cvehicle::kControlledHere);
  v->SetEvent(Cvehicle::kTurnLeft);  // Left held from the start
  world.AddPlayer(v);
  const u32 bound = 8 * 60;
  for (u32 step = 0; step < bound; ++step) {
    IncrementFrameCount();
    ++world.tick;
    world.Update();
    if (v->HasState(Cvehicle::kHit)) break;
    world.UpdateTrailSegments();
  }
  ASSERT_TRUE(v->HasState(Cvehicle::kHit)) << "still circling at step " << world.tick;
  EXPECT_GT(world.tick, 3u * 60u) << "hit before it came round";
  EXPECT_EQ(v->killerId, 1);
  EXPECT_TRUE(v->HasState(Cvehicle::kAlive));
  EXPECT_FLOAT_EQ(v->shield + v->armour, 150.0f);
  // The touched wall dies (it leaves the arena at the wall pass) and flies apart.
  u32 touched = 0;
  for (CtrailSegment *w = world.pools.FirstActiveSegment(); w; w = w->NextActive()) {
    EXPECT_EQ(w->owner, 1);
    touched += w->alive ? 0 : 1;
  }
  EXPECT_GE(touched, 1u);
  EXPECT_NE(world.pools.FirstActiveShard(), nullptr);
}

// A sphere's box reaches into the next cell on whichever side it nears: a
// wall lying just past a cell line is hit in the step the front sphere first
// reaches it, on each of the four sides, not a step later when the sphere's
// centre has crossed the line too. Driven by the world's own steps, as the
// server runs them.
TEST_F(CollisionTest, AWallJustPastACellLineIsHitInTheStepTheSphereReachesIt) {
  // Cell lines run at -6 and +6 around the origin. The front sphere (1 ahead
  // of the vehicle, radius 0.5) moves 0.5 a step from 1.3 ahead of the
  // origin: at 5.3 it is short of a wall at 6.2, at 5.8 it touches it while
  // its centre is still inside the middle cell.
  constexpr u32 kTouchStep = 9;
  struct Case {
    const char *side;
    Vec3 heading;
  };
  const Case cases[] = {{"+z", kNorth}, {"-z", -kNorth}, {"+x", kEast}, {"-x", -kEast}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.side);
    ResetFrameCount();
    Cworld world;
    arena.Prepare(world, Cworld::kServerWorld);
    Cvehicle *v = arena.Fit(new Cvehicle, 1, c.heading * 0.3f + Vec3(0, 0.3f, 0), c.heading);
    v->SetState(Cvehicle::kControlledHere);
    world.AddPlayer(v);
    CollisionSphere front;
    ASSERT_EQ(v->model->GetBoundingSphere(0, &front), 1u);
    ASSERT_NEAR(front.x * c.heading.x + front.z * c.heading.z, 1.3f, 1e-4f);
    // Across the way, at the front sphere's height.
    const Vec3 across(c.heading.z, 0, c.heading.x);
    const Vec3 centre = c.heading * 6.2f + Vec3(0, front.y, 0);
    arena.Wall(world, 5, centre - across, centre + across, 10);
    u32 hitAt = 0;
    for (u32 step = 1; step <= 2 * kTouchStep && hitAt == 0; ++step) {
      IncrementFrameCount();
      ++world.tick;
      world.Update();
      world.UpdateWalls();
      world.UpdateTrailSegments();
      if (v->HasState(Cvehicle::kHit)) hitAt = step;
    }
    EXPECT_EQ(hitAt, kTouchStep);
    EXPECT_EQ(v->killerId, 5);
  }
}

TEST_F(CollisionTest, SpheresPastTheGridLookOnlyInsideIt) {
  // Vehicles sitting on and beyond the far bounds, and one whose place is not
  // a number, are looked up without leaving the grid.
  const Vec3 places[] = {Vec3(149.8f, 0.3f, 149.8f), Vec3(-150.4f, 0.3f, -150.4f), Vec3(400, 0.3f, -400),
                         Vec3(std::nanf(""), 0.3f, 0)};
  for (const Vec3 &at : places) {
    Cworld world;
    arena.Prepare(world, Cworld::kServerWorld);
    Cvehicle *v = arena.Fit(new Cvehicle, 1, at, kNorth);
    world.AddPlayer(v);
    // A wall in the last cell, touched only by the vehicle at the far corner.
    arena.Wall(world, 4, Vec3(149.5f, 0, 148), Vec3(149.5f, 0, 150), 10);
    RunTurns(world);
    EXPECT_EQ(v->HasState(Cvehicle::kHit), at.x == 149.8f) << at.x;
    EXPECT_TRUE(v->HasState(Cvehicle::kAlive));
  }
}

TEST(CircuitDeaths, SixthSeventhAndEighthDeathsPay) {
  const u32 expected[] = {0, 0, 0, 0, 0, 500, 1000, 2000, 0};
  for (u32 before = 0; before < 9; ++before) EXPECT_EQ(CircuitPointsForDeath(before), expected[before]) << before;
}

std::vector<std::pair<i32, u32>> paid;
void RecordPoints(i32 character, u32 points) { paid.emplace_back(character, points); }

TEST_F(CollisionTest, EachDeathIsCountedAndTheLateOnesPaid) {
  u32 deaths = 4;
  paid.clear();
  SetRoundDeathCounter(&deaths, RecordPoints);
  for (u32 k = 0; k < 4; ++k) {
    Cworld world;
    arena.Prepare(world, Cworld::kServerWorld);
    Cvehicle *v = arena.Fit(new Cvehicle, 1, Vec3(0, 0.5f, 59), kNorth);
    v->characterIndex = 10 + k;
    world.AddPlayer(v);
    fixture::Arena::Edge(world, Vec3(-60, 0, 60), Vec3(60, 0, 60));
    RunTurns(world);
    // The client world decides no death and counts none.
    Cworld client;
    arena.Prepare(client, Cworld::kClientWorld);
    client.AddPlayer(arena.Fit(new Cvehicle, 1, Vec3(0, 0.5f, 59), kNorth));
    fixture::Arena::Edge(client, Vec3(-60, 0, 60), Vec3(60, 0, 60));
    RunTurns(client);
  }
  SetRoundDeathCounter(nullptr, nullptr);
  EXPECT_EQ(deaths, 8u);
  const std::vector<std::pair<i32, u32>> expected = {{11, 500}, {12, 1000}, {13, 2000}};
  EXPECT_EQ(paid, expected);
}

}  // namespace
