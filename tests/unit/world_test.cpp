// The world's step: slot order, walls set into the arena, wall decay and
// expiry, dead vehicles, the bound of eight, and a scripted duel in a headless
// server world that runs the same way every time.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Engine/graphics/3dObjectLists.h"
#include "unit/support/arena_fixture.h"

namespace {

constexpr Vec3 kNorth(0, 0, 1);
constexpr Vec3 kEast(1, 0, 0);

// One game step as the server runs it (sudden death left out).
void Step(Cworld &world) {
  IncrementFrameCount();
  ++world.tick;
  world.Update();
  world.UpdateTrailSegments();
}

bool ListedInGrid(Cworld &world, const CtrailSegment &wall) {
  const Vec3 middle = (wall.corners[0] + wall.corners[1]) * 0.5f;
  const CgridCell *cell = world.grid.CellAt(middle.x, middle.z);
  u32 id = 0, it = 0;
  while (cell && cell->NextObject(&id, &it)) {
    if (id == wall.id) return true;
  }
  return false;
}

// A driver whose controls come from a script, and who writes down what it
// sees of the world when its turn begins.
class ScriptedDriver : public Cvehicle {
 public:
  using Script = std::function<void(ScriptedDriver &, u32 step)>;
  ScriptedDriver(Cworld &w, u32 s, std::vector<std::string> *l, Script sc = nullptr)
      : world(w), slot(s), log(l), script(std::move(sc)) {}

  void Control() override {
    if (script) script(*this, world.tick);
    if (!log) return;
    u32 placed = 0;
    for (CtrailSegment *w = world.pools.FirstActiveSegment(); w; w = w->NextActive()) {
      if (w->birthTick == GetFrameCount() && w->lifetime == 10 && ListedInGrid(world, *w)) ++placed;
    }
    char line[128];
    std::snprintf(line, sizeof(line), "step %u slot %u: walls %u placed %u hit %d shield %g", world.tick, slot,
                  world.pools.GetLiveWallCount(), placed, HasState(kHit) ? 1 : 0, shield);
    log->push_back(line);
  }

  Cworld &world;
  u32 slot;
  std::vector<std::string> *log;
  Script script;
};

class WorldTest : public ::testing::Test {
 protected:
  fixture::Arena arena;
  Cworld world;
};

TEST_F(WorldTest, SlotsTakeTheirTurnsInOrder) {
  arena.Prepare(world, Cworld::kServerWorld);
  std::vector<std::string> log;
  auto *mover = new ScriptedDriver(world, 0, &log);
  auto *strong = new ScriptedDriver(world, 1, &log);
  auto *weak = new ScriptedDriver(world, 2, &log);
  world.AddPlayer(arena.Fit(mover, 1, Vec3(-40, 0.5f, -40), kEast));
  world.AddPlayer(arena.Fit(strong, 2, Vec3(40, 0.5f, 40), kNorth, 50, 100));
  world.AddPlayer(arena.Fit(weak, 3, Vec3(40, 0.5f, 41.8f), kEast, 20, 30));
  for (Cvehicle *v : {static_cast<Cvehicle *>(mover), static_cast<Cvehicle *>(strong), static_cast<Cvehicle *>(weak)}) {
    v->SetState(Cvehicle::kControlledHere);
  }
  strong->SetEngineSpeed(0);
  weak->SetEngineSpeed(0);

  for (int s = 0; s < 48; ++s) Step(world);

  // Step 1: slot 1's turn hits slot 2, whose damage waits for its own turn.
  EXPECT_EQ(log[0], "step 1 slot 0: walls 0 placed 0 hit 0 shield 50");
  EXPECT_EQ(log[1], "step 1 slot 1: walls 0 placed 0 hit 0 shield 50");
  EXPECT_EQ(log[2], "step 1 slot 2: walls 0 placed 0 hit 1 shield 20");
  EXPECT_EQ(strong->shield, 0.0f);
  EXPECT_EQ(strong->armour, 100.0f);
  EXPECT_TRUE(weak->HasState(Cvehicle::kDead));
  EXPECT_EQ(weak->killerId, 2);

  // Step 48: slot 0 cuts its first wall, which is in the arena before slot 1
  // is moved and tested. The dead slot 2 is not controlled any more.
  const std::vector<std::string> last(log.end() - 2, log.end());
  EXPECT_EQ(last[0], "step 48 slot 0: walls 0 placed 0 hit 0 shield 50");
  EXPECT_EQ(last[1], "step 48 slot 1: walls 1 placed 1 hit 1 shield 0");
  EXPECT_EQ(log.size(), 3u + 47u * 2u);
}

TEST_F(WorldTest, WallsFadeLinearlyAndLeaveAtTheEndOfTheirLife) {
  arena.Prepare(world, Cworld::kClientWorld);
  world.Update();  // makes the groups
  CtrailSegment *wall = arena.Wall(world, 3, Vec3(0, 0, 10), Vec3(2, 0, 10), 40, 2);
  CtrailSegment *instant = arena.Wall(world, 3, Vec3(0, 0, 20), Vec3(2, 0, 20), 40, 0);
  CtrailSegment *negative = arena.Wall(world, 3, Vec3(0, 0, 30), Vec3(2, 0, 30), 40, -5);
  CtrailSegment *killed = arena.Wall(world, 3, Vec3(0, 0, 40), Vec3(2, 0, 40), 40, 10);
  killed->alive = 0;
  ASSERT_TRUE(ListedInGrid(world, *killed));

  world.UpdateTrailSegments();
  EXPECT_EQ(world.pools.GetLiveWallCount(), 1u);
  EXPECT_FALSE(ListedInGrid(world, *instant));
  EXPECT_FALSE(ListedInGrid(world, *negative));
  EXPECT_FALSE(ListedInGrid(world, *killed));
  EXPECT_FLOAT_EQ(wall->currentDamage, 40.0f);

  for (int k = 0; k < 60; ++k) IncrementFrameCount();
  world.UpdateTrailSegments();
  EXPECT_FLOAT_EQ(wall->currentDamage, 20.0f);
  // Drawn faded to half, alpha byte 0: a quad (the quad group is emptied by
  // the sudden-death pass, not here) and its top edge (the line group is).
  const QuadGroup *quads = arena.batches.GetQuadGroup(world.quadGroup);
  const LineGroup *lines = arena.batches.GetLineGroup(world.lineGroup);
  ASSERT_TRUE(quads && quads->tail[1] && lines && lines->head);
  EXPECT_EQ(quads->tail[1]->corner[0].diffuse, 0x00808080u);
  EXPECT_EQ(lines->head, lines->tail);
  EXPECT_EQ(lines->head->end[0].y, 0.75f);

  for (int k = 0; k < 59; ++k) IncrementFrameCount();
  world.UpdateTrailSegments();
  EXPECT_EQ(world.pools.GetLiveWallCount(), 1u);
  IncrementFrameCount();
  world.UpdateTrailSegments();
  EXPECT_EQ(world.pools.GetLiveWallCount(), 0u);
  EXPECT_FALSE(ListedInGrid(world, *wall));
}

TEST_F(WorldTest, ServerWorldDrawsNoWalls) {
  arena.Prepare(world, Cworld::kServerWorld);
  world.Update();
  arena.Wall(world, 3, Vec3(0, 0, 10), Vec3(2, 0, 10), 40, 2);
  world.UpdateTrailSegments();
  EXPECT_EQ(arena.batches.GetQuadGroup(world.quadGroup)->head[1], nullptr);
  EXPECT_EQ(arena.batches.GetLineGroup(world.lineGroup)->head, nullptr);
}

TEST_F(WorldTest, DeadVehicleIsNotTestedAndItsTrailStaysOff) {
  arena.Prepare(world, Cworld::kServerWorld);
  Cvehicle *v = arena.Fit(new Cvehicle, 1, Vec3(0, 0.5f, 59), kNorth);
  v->state = Cvehicle::kDead | Cvehicle::kControlledHere;
  world.AddPlayer(v);
  fixture::Arena::Edge(world, Vec3(-60, 0, 60), Vec3(60, 0, 60));
  for (int s = 0; s < 3; ++s) {
    Step(world);
    EXPECT_FALSE(v->HasState(Cvehicle::kHit));
    EXPECT_FALSE(v->trail.IsActive());
    EXPECT_EQ(v->position, Vec3(0, 0.5f, 59));
  }
  EXPECT_EQ(v->shield, 50.0f);
}

TEST_F(WorldTest, WallsCutInTheStepAVehicleIsNotAliveAreStillSetUp) {
  arena.Prepare(world, Cworld::kServerWorld);
  Cvehicle *v = arena.Fit(new Cvehicle, 1, Vec3(-40, 0.5f, 0), kEast);
  v->SetState(Cvehicle::kControlledHere);
  world.AddPlayer(v);
  for (int s = 0; s < 47; ++s) Step(world);
  ASSERT_EQ(world.pools.GetLiveWallCount(), 0u);
  // Word from the network: it died. Its trail cuts one more wall this step.
  v->state = Cvehicle::kDead;
  Step(world);
  ASSERT_EQ(world.pools.GetLiveWallCount(), 1u);
  const CtrailSegment *wall = world.pools.FirstActiveSegment();
  EXPECT_EQ(wall->birthTick, GetFrameCount());
  EXPECT_EQ(wall->lifetime, 10);
  EXPECT_FLOAT_EQ(wall->currentDamage, 40.0f);
  EXPECT_TRUE(ListedInGrid(world, *wall));
  EXPECT_FALSE(v->trail.IsActive());
}

TEST_F(WorldTest, WithoutItsGroupsTheWorldStandsStill) {
  world.SetFlags(Cworld::kServerWorld);
  world.grid.Init(25, 300.0f);
  Cvehicle *v = arena.Fit(new Cvehicle, 1, Vec3(0, 0.5f, 0), kNorth);
  v->SetState(Cvehicle::kControlledHere);
  world.AddPlayer(v);
  Step(world);  // no batches: no group can be made
  EXPECT_EQ(v->position, Vec3(0, 0.5f, 0));
  EXPECT_EQ(world.quadGroup, -1);
  world.SetBatches(&arena.batches);
  Step(world);
  EXPECT_GT(v->position.z, 0.0f);
}

TEST_F(WorldTest, ANinthVehicleIsRefused) {
  for (u32 k = 0; k < 8; ++k) {
    auto *v = new Cvehicle;
    v->playerId = 8 + k;
    EXPECT_EQ(world.AddPlayer(v), static_cast<i32>(k));
    EXPECT_EQ(world.GetSlotScore(k)->playerId, 8 + k);
  }
  Cvehicle ninth;
  EXPECT_EQ(world.AddPlayer(&ninth), -1);
  EXPECT_EQ(world.GetPlayerCount(), 8u);
}

TEST_F(WorldTest, EmptyingLeavesNothingBehind) {
  arena.Prepare(world, Cworld::kClientWorld);
  Cvehicle *v = arena.Fit(new Cvehicle, 1, Vec3(-40, 0.5f, 0), kEast);
  v->SetState(Cvehicle::kControlledHere);
  world.AddPlayer(v);
  world.spawnPoints.push_back(SpawnPoint{Vec3(1, 0, 1), kNorth});
  for (int s = 0; s < 60; ++s) Step(world);
  ASSERT_GT(world.pools.GetLiveWallCount(), 0u);
  const i32 quads = world.quadGroup;
  world.Empty();
  EXPECT_EQ(world.GetPlayerCount(), 0u);
  EXPECT_EQ(world.pools.GetLiveWallCount(), 0u);
  EXPECT_TRUE(world.spawnPoints.empty());
  EXPECT_EQ(world.quadGroup, -1);
  EXPECT_EQ(arena.batches.GetQuadGroup(quads), nullptr);
  EXPECT_EQ(world.GetBatches(), nullptr);
}

// The duel: A drives east and then circles; B boosts north across A's trail
// and on into the arena's north edge.
std::vector<std::string> RunDuel(fixture::Arena &arena, std::vector<u32> *bHits, std::vector<u32> *bKillers) {
  ResetFrameCount();
  Cworld world;
  arena.Prepare(world, Cworld::kServerWorld);
  const Vec3 corners[4] = {Vec3(-60, 0, -60), Vec3(60, 0, -60), Vec3(60, 0, 60), Vec3(-60, 0, 60)};
  for (int k = 0; k < 4; ++k) fixture::Arena::Edge(world, corners[k], corners[(k + 1) % 4]);

  auto *a = new ScriptedDriver(world, 0, nullptr, [](ScriptedDriver &me, u32 step) {
    if (step == 110) me.SetEvent(Cvehicle::kTurnLeft);
  });
  auto *b = new ScriptedDriver(world, 1, nullptr, [](ScriptedDriver &me, u32 step) {
    if (step == 20 && me.flux - me.usageCost > 0) {
      me.flux -= me.usageCost;
      me.ClearEvent(Cvehicle::kBoostOff);
      me.SetEvent(Cvehicle::kBoostOn);
    }
  });
  world.AddPlayer(arena.Fit(a, 1, Vec3(-30, 0.5f, 0), kEast));
  world.AddPlayer(arena.Fit(b, 2, Vec3(0, 0.5f, -50), kNorth, 50, 300));
  for (Cvehicle *v : {static_cast<Cvehicle *>(a), static_cast<Cvehicle *>(b)}) {
    v->SetState(Cvehicle::kControlledHere);
    v->fluxMax = 100;
    v->flux = 100;
    v->usageCost = 10;
    v->fluxDrain = Cvehicle::PerTick(60);
    v->fluxRate = Cvehicle::PerTick(20);
  }

  std::vector<std::string> trace;
  for (u32 s = 0; s < 200; ++s) {
    Step(world);
    for (u32 i = 0; i < world.GetPlayerCount(); ++i) {
      Cvehicle &v = *world.GetPlayer(i);
      // The server reports and clears each step's hit.
      const bool hit = v.TakeState(Cvehicle::kHit);
      if (i == 1 && hit) {
        bHits->push_back(world.tick);
        bKillers->push_back(v.killerId);
      }
      char line[256];
      std::snprintf(line, sizeof(line), "%u %u %a %a %a %a %a %a %a %u %u %d", world.tick, i, v.position.x,
                    v.position.z, v.heading.x, v.heading.z, v.shield, v.armour, v.flux, v.state, v.events,
                    hit ? v.killerId : -1);
      trace.push_back(line);
    }
  }
  return trace;
}

TEST_F(WorldTest, ScriptedDuelHitsKillsAndRepeatsExactly) {
  std::vector<u32> hits, killers;
  const std::vector<std::string> first = RunDuel(arena, &hits, &killers);

  // B crosses A's trail (A is credited for every step it touches it) and
  // later dies at the north edge.
  ASSERT_GE(hits.size(), 2u);
  for (std::size_t k = 0; k + 1 < hits.size(); ++k) EXPECT_EQ(killers[k], 1u) << "hit at step " << hits[k];
  EXPECT_EQ(killers.back(), 255u);
  EXPECT_GT(hits.back(), hits[hits.size() - 2] + 50);
  const std::string &bEnd = first.back();
  unsigned tick = 0, slot = 0, state = 0, events = 0;
  f32 x, z, hx, hz, shield, armour, flux;
  int killer;
  ASSERT_EQ(std::sscanf(bEnd.c_str(), "%u %u %a %a %a %a %a %a %a %u %u %d", &tick, &slot, &x, &z, &hx, &hz, &shield,
                        &armour, &flux, &state, &events, &killer),
            12);
  EXPECT_EQ(slot, 1u);
  EXPECT_EQ(state & (Cvehicle::kAlive | Cvehicle::kDead), Cvehicle::kDead);
  EXPECT_EQ(armour, 0.0f);
  EXPECT_LT(z, 60.0f);
  // A never took a hit and is alive.
  const std::string &aEnd = first[first.size() - 2];
  ASSERT_EQ(std::sscanf(aEnd.c_str(), "%u %u %a %a %a %a %a %a %a %u %u %d", &tick, &slot, &x, &z, &hx, &hz, &shield,
                        &armour, &flux, &state, &events, &killer),
            12);
  EXPECT_EQ(slot, 0u);
  EXPECT_TRUE(state & Cvehicle::kAlive);
  EXPECT_EQ(armour, 100.0f);

  std::vector<u32> hits2, killers2;
  EXPECT_EQ(RunDuel(arena, &hits2, &killers2), first);
}

}  // namespace

namespace {

TEST(BoostImages, FollowTheVehicleOneStepApartAndHideWithTheBoost) {
  fixture::Arena arena;
  Cvehicle v;
  arena.Fit(&v, 1, Vec3(0, 0.5f, 0), Vec3(0, 0, 1));
  // Without images, boosting leaves the vehicle as it is.
  v.ShowTrail();
  EXPECT_TRUE(v.model->IsVisible());

  C3dObjectLists lists(&arena.models);
  lists.SetDevice(arena.device.get());
  v.colour[0] = 255;
  v.colour[1] = 51;
  v.colour[2] = 0;
  v.colour[3] = 200;
  EXPECT_EQ(v.BuildTrail(&lists, "no such model"), 0);
  EXPECT_TRUE(v.boostImages.empty());
  ASSERT_EQ(v.BuildTrail(&lists, fixture::Arena::kModel), 1);
  ASSERT_EQ(v.boostImages.size(), Cvehicle::kBoostImageCount);
  // In the list drawn after the arena, which they do not hide from the depth test.
  EXPECT_EQ(lists.Get3dObjectCount(1), Cvehicle::kBoostImageCount);
  for (u32 k = 0; k < Cvehicle::kBoostImageCount; ++k) {
    const C3dObject &image = *v.boostImages[k].image;
    EXPECT_FALSE(image.IsVisible()) << k;
    // The first image is the most opaque: 7/21 down to 1/21.
    EXPECT_FLOAT_EQ(image.GetTranslucentAlpha(), static_cast<f32>(Cvehicle::kBoostImageCount - k) / 21.0f) << k;
    f32 colour[4];
    image.GetTranslucentColor(colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 0.2f);
    EXPECT_FLOAT_EQ(colour[2], 0.0f);
    EXPECT_FLOAT_EQ(colour[3], 200.0f);
  }

  v.SetEvent(Cvehicle::kBoostOn);
  for (int step = 1; step <= 3; ++step) {
    v.position = Vec3(0, 0.5f, static_cast<f32>(step));
    v.ShowTrail();
  }
  EXPECT_FALSE(v.model->IsVisible());
  const f32 expectedZ[Cvehicle::kBoostImageCount] = {3, 2, 1, 1, 1, 1, 1};
  for (u32 k = 0; k < Cvehicle::kBoostImageCount; ++k) {
    EXPECT_TRUE(v.boostImages[k].image->IsVisible()) << k;
    EXPECT_EQ(v.boostImages[k].image->GetPosition().z, expectedZ[k]) << k;
  }

  v.HideTrail();
  EXPECT_TRUE(v.model->IsVisible());
  for (const Cvehicle::BoostImage &b : v.boostImages) EXPECT_FALSE(b.image->IsVisible());
  v.FreeTrail();
  EXPECT_TRUE(v.boostImages.empty());
}

}  // namespace
