// The computer driver: the distance rule, its personality, what its look-
// around counts and how strongly, the holds that keep a turn or a boost
// going, and that no input makes it lose its numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Game/data/CharacterList.h"
#include "Game/world/AiDriver.h"
#include "Game/world/World.h"

namespace {

TEST(DistanceToSegment, FootOfThePerpendicularOrTheNearerEnd) {
  struct Case {
    const char *what;
    Vec3 p, a, b;
    f32 distance;
    Vec3 closest;
  };
  const Case cases[] = {
      {"beside the middle", {3, 2, 5}, {0, 0, 0}, {0, 0, 10}, 3, {0, 2, 5}},
      {"beside, other side", {-4, 0, 5}, {0, 0, 10}, {0, 0, 0}, 4, {0, 0, 5}},
      {"before the first point", {0, 0, -3}, {0, 0, 0}, {0, 0, 10}, 3, {0, 0, 0}},
      {"past the second point", {3, 0, 14}, {0, 0, 0}, {0, 0, 10}, 5, {0, 0, 10}},
      {"on the segment", {0, 0, 7}, {0, 0, 0}, {0, 0, 10}, 0, {0, 0, 7}},
      {"height does not count", {0, 9, -4}, {0, 0, 0}, {0, 0, 10}, 4, {0, 0, 0}},
      {"no length: its first point", {3, 0, 4}, {0, 0, 0}, {0, 0, 0}, 5, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Vec3 closest(99, 99, 99);
    EXPECT_FLOAT_EQ(DistanceToSegment(c.p, c.a, c.b, &closest), c.distance);
    EXPECT_FLOAT_EQ(closest.x, c.closest.x);
    EXPECT_FLOAT_EQ(closest.y, c.closest.y);
    EXPECT_FLOAT_EQ(closest.z, c.closest.z);
  }
}

TEST(CaiDriver, PersonalityTakesTheNineteenValuesInOrderWithHoldsInSteps) {
  DriverValues v;
  f32 *field = &v.turnMin;
  const f32 values[19] = {0.25f, 0.1f, 0.759f, 12, 30, 6, 40, 1.5f, 1.2f, 2.5f, 3.5f, 25, 0.2f, -0.3f, 4, 8, 6, 12, 0.5f};
  for (int i = 0; i < 19; ++i) field[i] = values[i];
  CaiDriver d;
  d.LoadPersonality(v);
  EXPECT_EQ(d.turnMin, 15);
  EXPECT_EQ(d.boostTurnMin, 6);
  EXPECT_EQ(d.boostHoldMin, 45);  // 45.54 steps, truncated
  const f32 loaded[16] = {d.side, d.forward, d.backward, d.maxDist, d.edgeModifier, d.neonModifier,
                          d.playerModifier, d.attackModifier, d.attackPointDistance, d.behindAngle,
                          d.ignoreAngle, d.magnitude, d.behindMagnitude, d.boostMagnitude,
                          d.boostBehindMagnitude, d.boostBehindAngle};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(loaded[i], values[i + 3]) << i;
}

// A driver at the origin facing +z (its right is +x), in an arena grid of
// its own, with a look-around box from z = -6 to 30 and x = -12 to 12.
struct Scene {
  Scene() {
    world.grid.Init(25, 300.0f);
    driver.playerId = 8;
    driver.position = Vec3(0, 0, 0);
    driver.heading = Vec3(0, 0, 1);
    driver.state = Cvehicle::kAlive;
    driver.side = 12;
    driver.forward = 30;
    driver.backward = 6;
    driver.maxDist = 10;
    driver.edgeModifier = 1;
    driver.neonModifier = 1e6f;  // walls are counted but barely pull
    driver.playerModifier = 2;
    driver.behindAngle = -0.5f;
    driver.ignoreAngle = -0.9f;
    driver.magnitude = 4;
    driver.behindMagnitude = 4;
    driver.fluxMax = 10;
    driver.flux = 5;
  }

  // An arena edge along z at x, from z = -50 to 50: it crosses every row of
  // the box.
  void Edge(f32 x) {
    const LevelPoint a = {x, 0, -50, x, 0, -50, 4, 0};
    const LevelPoint b = {x, 0, 50, x, 0, 50, 4, 0};
    const u32 ia = world.grid.AddPoint(a);
    const u32 ib = world.grid.AddPoint(b);
    world.grid.AddEdge(LevelEdge{ia, ib, 1, 0});
  }

  // A live trail wall along z at x, entered in every cell it crosses.
  CtrailSegment *Wall(f32 x, f32 damage, f32 fromZ = -50, f32 toZ = 50) {
    CtrailSegment *wall = nullptr;
    world.pools.AllocSegment(&wall, 3);
    wall->corners[0] = Vec3(x, 0, toZ);
    wall->corners[1] = Vec3(x, 0, fromZ);
    wall->corners[2] = Vec3(x, 0.75f, toZ);
    wall->corners[3] = Vec3(x, 0.75f, fromZ);
    wall->SetLife(0, 10, damage);
    u32 id = wall->id;
    world.grid.RasteriseSegment(wall->corners[1], wall->corners[0], GridAddObjectCallback, &id);
    return wall;
  }

  // A standing rival 4 units to the driver's left, stronger than it: alone
  // it pulls with 2 / 2 x (10 - 4) = 6 towards the left.
  Cvehicle *Rival() {
    Cvehicle *rival = new Cvehicle;
    rival->playerId = 1;
    rival->position = Vec3(-4, 0, 0);
    rival->state = Cvehicle::kAlive;
    rival->shield = 50;
    rival->armour = 50;
    world.AddPlayer(rival);
    return rival;
  }

  Cworld world;
  CaiDriver driver;
};

u32 Turn(u32 wishes) { return wishes & (CaiDriver::kWishStartLeft | CaiDriver::kWishStartRight); }

TEST(CaiDriverField, AloneWithNothingInRangeItKeepsTurningRightAndBoostsOnFullFlux) {
  Scene s;
  CaiDriver &driver = s.driver;
  Cworld &world = s.world;
  EXPECT_EQ(driver.Think(world), CaiDriver::kWishStartRight);
  driver.flux = 10;
  EXPECT_EQ(driver.Think(world), CaiDriver::kWishStartRight | CaiDriver::kWishBoostOn);
}

// The rival alone pulls with 6 and makes the driver turn away from it, right
// (16). Anything else counted in the average lowers that pull; below the
// threshold the driver goes for the rival instead and turns left (4).
TEST(CaiDriverField, WhatTheLookAroundCountsAndHowHard) {
  struct Case {
    const char *what;
    std::function<void(Scene &)> arrange;
    f32 magnitude;
    u32 turn;
  };
  const Case cases[] = {
      {"the rival alone", [](Scene &) {}, 4, CaiDriver::kWishStartRight},
      {"an edge at exactly the range counts, with weight 0", [](Scene &f) { f.Edge(10); }, 4,
       CaiDriver::kWishStartLeft},
      {"an edge past the range is not counted", [](Scene &f) { f.Edge(10.5f); }, 4, CaiDriver::kWishStartRight},
      {"an edge in four cells of the box is counted once", [](Scene &f) { f.Edge(10); }, 2,
       CaiDriver::kWishStartRight},
      {"a wall at half the range counts", [](Scene &f) { f.Wall(5, 10); }, 4, CaiDriver::kWishStartLeft},
      {"a wall past half the range is not counted", [](Scene &f) { f.Wall(5.5f, 10); }, 4,
       CaiDriver::kWishStartRight},
      {"a wall in four cells of the box is counted once", [](Scene &f) { f.Wall(5, 10); }, 2,
       CaiDriver::kWishStartRight},
      {"a dead wall is not counted", [](Scene &f) { f.Wall(5, 10)->alive = 0; }, 4, CaiDriver::kWishStartRight},
      {"an edge behind, past the ignore angle, is not counted",
       [](Scene &f) {
         const LevelPoint a = {-8, 0, -3, -8, 0, -3, 4, 0};
         const LevelPoint b = {8, 0, -3, 8, 0, -3, 4, 0};
         f.world.grid.AddEdge(LevelEdge{f.world.grid.AddPoint(a), f.world.grid.AddPoint(b), 1, 0});
       },
       4, CaiDriver::kWishStartRight},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Scene f;
    f.Rival();
    c.arrange(f);
    f.driver.magnitude = c.magnitude;
    EXPECT_EQ(Turn(f.driver.Think(f.world)), c.turn);
  }
}

// Alone, one pull on its right: above the threshold (5) it turns away, left;
// below it nothing is worth avoiding and it keeps turning right.
TEST(CaiDriverField, HowStronglyEdgesWallsAndRivalsPull) {
  struct Case {
    const char *what;
    std::function<void(Scene &)> arrange;
    u32 turn;
  };
  const Case cases[] = {
      {"an edge 4 away pulls with 6", [](Scene &f) { f.Edge(4); }, CaiDriver::kWishStartLeft},
      {"its modifier divides the pull", [](Scene &f) { f.Edge(4), f.driver.edgeModifier = 2; },
       CaiDriver::kWishStartRight},
      {"a zero modifier counts as 1", [](Scene &f) { f.Edge(4), f.driver.edgeModifier = 0; },
       CaiDriver::kWishStartLeft},
      {"a wall weaker than shield + 1 pulls in proportion",
       [](Scene &f) { f.driver.neonModifier = 1, f.driver.shield = 1, f.Wall(2, 1); }, CaiDriver::kWishStartRight},
      {"a wall as strong as shield + 1 pulls fully",
       [](Scene &f) { f.driver.neonModifier = 1, f.driver.shield = 1, f.Wall(2, 2); }, CaiDriver::kWishStartLeft},
      {"a stronger wall pulls no harder (5 is not above 5)",
       [](Scene &f) { f.driver.neonModifier = 1, f.driver.shield = 1, f.Wall(5, 400); }, CaiDriver::kWishStartRight},
      {"a zero wall modifier counts as 1",
       [](Scene &f) { f.driver.neonModifier = 0, f.driver.shield = 1, f.Wall(2, 400); }, CaiDriver::kWishStartLeft},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Scene f;
    f.driver.magnitude = 5;
    c.arrange(f);
    EXPECT_EQ(Turn(f.driver.Think(f.world)), c.turn);
  }
}

TEST(CaiDriverField, AWeakerRivalPullsLessAndACloseOneMakesItBoost) {
  Scene s;
  CaiDriver &driver = s.driver;
  Cworld &world = s.world;
  Cvehicle *rival = s.Rival();
  driver.magnitude = 5;
  driver.shield = 9;  // strength 10
  rival->shield = 0;
  rival->armour = 20;  // stronger: pull 6, turn away
  EXPECT_EQ(driver.Think(world), CaiDriver::kWishStartRight | CaiDriver::kWishBoostOn);
  rival->armour = 5;  // half as strong: pull 3, go for it
  EXPECT_EQ(driver.Think(world), CaiDriver::kWishStartLeft | CaiDriver::kWishBoostOn);
  // Far off and moving away, its attack point is out of boost range.
  rival->position = Vec3(-40, 0, 0);
  rival->heading = Vec3(-1, 0, 0);
  rival->speedPerTick = 1;
  driver.attackPointDistance = 10;
  EXPECT_EQ(driver.Think(world) & CaiDriver::kWishBoostOn, 0u);
  // A dead rival is not seen at all.
  rival->position = Vec3(-4, 0, 0);
  rival->state = Cvehicle::kDead;
  EXPECT_EQ(driver.Think(world), CaiDriver::kWishStartRight);
}

TEST(CaiDriverField, DegenerateSightsStayFinite) {
  Scene s;
  CaiDriver &driver = s.driver;
  Cworld &world = s.world;
  s.Edge(0);  // the driver stands right on an edge
  Cvehicle *rival = s.Rival();
  rival->position = driver.position;  // and right on a rival
  s.Wall(0, 10, -1, 1);
  s.Wall(3, 10, 4, 4);  // a wall of no length
  driver.edgeModifier = driver.neonModifier = driver.playerModifier = 0;
  for (int step = 0; step < 120; ++step) {
    const u32 turn = Turn(driver.Think(world));
    ASSERT_TRUE(turn == CaiDriver::kWishStartLeft || turn == CaiDriver::kWishStartRight) << step;
    driver.events = turn == CaiDriver::kWishStartLeft ? Cvehicle::kTurnLeft : Cvehicle::kTurnRight;
    driver.turnPerTick = 0.05f;
    driver.speedPerTick = 0.3f;
    driver.Steer();
    driver.Move();
    ASSERT_TRUE(std::isfinite(driver.position.x) && std::isfinite(driver.position.z)) << step;
    ASSERT_TRUE(std::isfinite(driver.heading.x) && std::isfinite(driver.heading.z)) << step;
    ++world.tick;
  }
}

// Control runs in the server world; with it empty the driver always wishes
// to turn right, and to boost whenever its flux is full.
class Holds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetServerWorld().GetPlayerCount(), 0u);
    d.state = Cvehicle::kAlive | Cvehicle::kControlledHere | Cvehicle::kComputerDriver;
    d.turnMin = 20;
    d.boostTurnMin = 7;
    d.boostHoldMin = 30;
    d.fluxMax = 10;
    d.usageCost = 4;
    d.SetEvent(Cvehicle::kBoostOff);
  }
  CaiDriver d;
};

TEST_F(Holds, ATurnEndsOnceItsHoldFallsBelowFiveAndTheNextWaitsForZero) {
  d.SetEvent(Cvehicle::kTurnLeft);
  d.turnHold = 8;
  int leftEnded = 0, rightStarted = 0;
  for (int step = 1; step <= 12 && !rightStarted; ++step) {
    d.Control();
    if (!leftEnded && !d.HasEvent(Cvehicle::kTurnLeft)) leftEnded = step;
    if (d.HasEvent(Cvehicle::kTurnRight)) rightStarted = step;
  }
  EXPECT_EQ(leftEnded, 4);  // hold 4 is below 5
  EXPECT_EQ(rightStarted, 8);  // hold 0
  EXPECT_EQ(d.turnHold, 20);
  EXPECT_TRUE(d.HasState(Cvehicle::kSendState));
}

TEST_F(Holds, ABoostLastsItsHoldUnlessTheFluxCannotPayForIt) {
  d.flux = 10;
  d.Control();
  ASSERT_TRUE(d.HasEvent(Cvehicle::kBoostOn));
  EXPECT_FALSE(d.HasEvent(Cvehicle::kBoostOff));
  EXPECT_EQ(d.flux, 6.0f);
  // Turns started while boosting hold for the shorter boosting minimum.
  EXPECT_EQ(d.turnHold, 7);
  int boosting = 1;
  while (d.HasEvent(Cvehicle::kBoostOn) && boosting < 100) {
    d.Control();
    if (d.HasEvent(Cvehicle::kBoostOn)) ++boosting;
  }
  EXPECT_EQ(boosting, 30);
  EXPECT_TRUE(d.HasEvent(Cvehicle::kBoostOff));

  // Full flux that only just pays the cost starts nothing.
  CaiDriver poor;
  poor.fluxMax = 4;
  poor.flux = 4;
  poor.usageCost = 4;
  poor.Control();
  EXPECT_FALSE(poor.HasEvent(Cvehicle::kBoostOn));
}

TEST_F(Holds, AloneInTheArenaItCirclesWithoutLosingItsNumbers) {
  d.turnPerTick = 0.02f;
  d.speedPerTick = 0.5f;
  d.position = Vec3(10, 0, 10);
  for (int step = 0; step < 600; ++step) d.Update();
  EXPECT_TRUE(d.HasEvent(Cvehicle::kTurnRight));
  // Turning at 0.02 a step for 600 steps: the heading went round nearly twice.
  EXPECT_NEAR(std::atan2(d.heading.x, d.heading.z), std::remainder(600 * 0.02, 2 * M_PI), 1e-3);
  EXPECT_TRUE(std::isfinite(d.position.x) && std::isfinite(d.position.z));
  EXPECT_NEAR(Vec3Length(d.heading), 1.0f, 1e-5f);
}

}  // namespace
