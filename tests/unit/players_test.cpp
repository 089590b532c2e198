// The player operations on the shipped catalogues: fitting parts, characters,
// spawn choice, joining over the network, leaving, and the state records that
// carry a vehicle over the wire.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/graphics/3dObjectLists.h"
#include "Engine/util/Timer.h"
#include "Game/app/MenuHooks.h"
#include "Game/app/GameSetup.h"
#include "Game/data/CharacterList.h"
#include "Game/data/PartsData.h"
#include "Game/world/AiDriver.h"
#include "Game/world/Grid.h"
#include "Game/world/Players.h"
#include "Platform/random.h"
#include "unit/support/arena_fixture.h"

namespace fs = std::filesystem;

namespace {

i32 gameMode = kModeInstantAction;
i32 ReadMode() { return gameMode; }

// The shipped catalogues read from the run folder, a headless device with the
// eleven hulls and the hover test model, and object lists for the vehicles.
class Players : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(BRIND_RUN_DIR);
    parts = std::make_unique<CpartsData>();
    characters = std::make_unique<CcharacterList>();
    ASSERT_TRUE(arena.boxes.boxes.empty()) << arena.boxes.boxes.front();
    ASSERT_EQ(characters->characters.size(), 8u);
    for (int i = 0; i <= 10; ++i) {
      ASSERT_EQ(arena.models.LoadModel("root", ("Models\\chassis" + std::to_string(i) + ".x").c_str()), 1u);
    }
    objects.SetDevice(arena.device.get());
    SetPlayerObjectLists(&objects);
    gameMode = kModeInstantAction;
    SetMenuHooks({.gameMode = ReadMode});
    std::memset(GetGameSetup(), 0, sizeof(GameSetup));
    std::memset(GetCircuitStandings(), 0, sizeof(CircuitStandings));
    SetSpawnCounter(0);
    while (GetAiCounter() > 0) DecrementAiCounter();
  }
  void TearDown() override {
    for (Cworld *w : {&GetServerWorld(), &GetClientWorld(), &world}) {
      RemoveAllPlayers(*w);
      w->Empty();
      w->flags = 0;
    }
    SetPlayerObjectLists(nullptr);
    SetMenuHooks({});
    fs::current_path(previous);
  }

  static void Spawns(Cworld &w, std::initializer_list<Vec3> positions) {
    for (const Vec3 &p : positions) w.spawnPoints.push_back({p, Vec3(0, 0, 5)});
  }
  // A plain vehicle of a built-in character, in the world, put down at a
  // spawn ten seconds ago.
  Cvehicle *Join(Cworld &w, u32 id, u32 character, const Vec3 &at) {
    Cvehicle *v = new Cvehicle;
    v->playerId = id;
    v->characterIndex = character;
    LoadCharacterIntoVehicle(*v);
    v->position = at;
    v->spawnedAt = GetFrameCount() - 600;
    w.AddPlayer(v);
    return v;
  }
  // A player of a built-in character as the game server takes one in during
  // a DeathMatch: joined (waiting at a spawn point), given the hidden hull of
  // its chassis, and moved on as its own machine last said.
  Cvehicle *JoinServer(u8 id, i8 character) {
    PlayerEntry entry = {};
    entry.characterIndex = character;
    entry.playerId = id;
    Cvehicle *v = new Cvehicle;
    EXPECT_EQ(AddNetworkPlayer(*v, entry, kServerRoster), 1);
    GetServerWorld().AddPlayer(v);
    v->model = objects.Create3dObject(0, parts->chassis[v->entry.chassisId].model, v->position, v->heading,
                                      Vec3(1, 1, 1));
    v->model->SetVisible(0);
    v->PlaceModels();
    v->SetState(Cvehicle::kNetworkDriven);
    return v;
  }
  // One step of a world as the server runs it.
  static void Step(Cworld &w) {
    IncrementFrameCount();
    ++w.tick;
    w.Update();
    w.UpdateWalls();
    w.UpdateTrailSegments();
  }

  fs::path previous;
  fixture::Arena arena;
  C3dObjectLists objects{&arena.models};
  std::unique_ptr<CpartsData> parts;
  std::unique_ptr<CcharacterList> characters;
  Cworld world;
};

TEST_F(Players, BadPartIdsAreRefusedWithTheirBoxAndChangeNothing) {
  // A shield with index 57 exists, yet 57 means "no shield".
  parts->shields.resize(60);
  parts->shields[57].maxCharge = 99;
  struct Case {
    int (*fit)(Cvehicle &, u32);
    u32 id;
    const char *box;  // null: fitted
  };
  const u32 chassis = static_cast<u32>(parts->chassis.size());
  const Case cases[] = {
      {SetVehicleChassis, chassis, "ERROR: Chassis ID incorrect."},
      {SetVehicleChassis, 1337, "ERROR: Chassis ID incorrect."},
      {SetVehicleChassis, static_cast<u32>(-1), "ERROR: Chassis ID incorrect."},
      {SetVehicleShield, 60, "ERROR: Shield ID incorrect."},
      {SetVehicleShield, static_cast<u32>(-1), "ERROR: Shield ID incorrect."},
      {SetVehicleEngine, static_cast<u32>(parts->engines.size()), "ERROR: Engine ID incorrect."},
      {SetVehicleEngine, 1337, "ERROR: Engine ID incorrect."},
      {SetVehicleFluxDrive, static_cast<u32>(parts->fluxDrives.size()), "ERROR: Flux Drive ID incorrect."},
      {SetVehicleNeon, static_cast<u32>(parts->neons.size()), "ERROR: Neon ID incorrect."},
      {SetVehicleNeon, 1337, "ERROR: Neon ID incorrect."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.box) + " for id " + std::to_string(c.id));
    arena.boxes.boxes.clear();
    Cvehicle v;
    v.armour = v.shield = v.speed = v.flux = v.neonDamage = 77;
    EXPECT_EQ(c.fit(v, c.id), 0);
    EXPECT_EQ(arena.boxes.boxes, std::vector<std::string>{c.box});
    EXPECT_EQ(v.armour + v.shield + v.speed + v.flux + v.neonDamage, 5 * 77.0f);
  }

  for (u32 none : {57u, 1337u}) {
    Cvehicle v;
    v.shield = v.shieldRate = 5;
    v.shieldMax = 5;
    EXPECT_EQ(SetVehicleShield(v, none), 1);
    EXPECT_EQ(v.shield + v.shieldRate + static_cast<f32>(v.shieldMax), 0.0f) << none;
  }
  EXPECT_EQ(arena.boxes.boxes.size(), 1u);  // only the neon case's box from above
}

TEST_F(Players, PartsFitWithPerTickRatesInFloatingPoint) {
  parts->chassis[2].armor = 12;
  parts->chassis[2].turnAngle = 90;
  parts->shields[1].maxCharge = 20;
  parts->shields[1].chargeRate = 30.9f;  // whole points per second only
  parts->engines[1].speed = 108;
  parts->fluxDrives[1].speedBoost = 54;
  parts->fluxDrives[1].maxCharge = 10;
  parts->fluxDrives[1].usageCost = 3;
  parts->fluxDrives[1].chargeRate = 45.5f;
  parts->fluxDrives[1].drainRate = 12.7f;
  parts->neons[1].damage = 40;
  parts->neons[1].duration = 7;
  Cvehicle v;
  ASSERT_EQ(SetVehicleChassis(v, 2) + SetVehicleShield(v, 1) + SetVehicleEngine(v, 1) + SetVehicleFluxDrive(v, 1) +
                SetVehicleNeon(v, 1),
            5);
  EXPECT_EQ(v.armourMax, 12u);
  EXPECT_EQ(v.armour, 12.0f);
  EXPECT_FLOAT_EQ(v.turnPerTick, 90 * 0.017453292f / 60);
  EXPECT_FLOAT_EQ(v.boostTurnPerSecond, 270 * 0.017453292f);
  EXPECT_EQ(v.shieldMax, 20u);
  EXPECT_EQ(v.shield, 20.0f);
  EXPECT_FLOAT_EQ(v.shieldRate, 0.5f);
  EXPECT_FLOAT_EQ(v.speedPerTick, 0.5f);
  EXPECT_FLOAT_EQ(v.boostPerTick, 0.25f);
  EXPECT_EQ(v.fluxMax, 10u);
  EXPECT_EQ(v.flux, 10.0f);
  EXPECT_EQ(v.usageCost, 3u);
  EXPECT_FLOAT_EQ(v.fluxRate, 0.75f);
  EXPECT_FLOAT_EQ(v.fluxDrain, 0.2f);
  EXPECT_EQ(v.neonDamage, 40.0f);
  EXPECT_EQ(v.neonDuration, 7.0f);
}

TEST_F(Players, ACharacterFillsTheVehicleAndItsRosterRecord) {
  CharacterInfo &ghost = characters->characters[5];  // drives without a shield
  std::snprintf(ghost.name, sizeof(ghost.name), "%s", "Ghost of the Long Straight Roads");
  Cvehicle v;
  v.characterIndex = 5;
  v.playerId = 300;
  ASSERT_EQ(LoadCharacterIntoVehicle(v), 1);
  EXPECT_STREQ(v.entry.name, "Ghost of the Long Strai");  // 23 characters
  EXPECT_EQ(v.entry.shieldId, 57);
  EXPECT_EQ(v.shieldMax, 0u);
  EXPECT_EQ(v.entry.chassisId, ghost.chassisId);
  EXPECT_EQ(v.entry.neonId, ghost.neonId);
  EXPECT_EQ(v.entry.playerId, 44);  // the low byte of 300
  EXPECT_EQ(v.entry.characterIndex, 5);
  const u8 colour[4] = {ghost.red, ghost.green, ghost.blue, 255};
  EXPECT_EQ(std::memcmp(v.colour, colour, 4), 0);
  EXPECT_EQ(std::memcmp(&v.entry.red, colour, 4), 0);
  EXPECT_EQ(v.armourMax, static_cast<u32>(parts->chassis[ghost.chassisId].armor));

  Cvehicle nobody;
  nobody.characterIndex = 8;
  EXPECT_EQ(LoadCharacterIntoVehicle(nobody), 0);
  EXPECT_TRUE(arena.boxes.boxes.empty());
}

TEST_F(Players, StateResetsByGameModeAndRefitFillsUpAgain) {
  Cvehicle v;
  v.characterIndex = 1;
  LoadCharacterIntoVehicle(v);
  for (i32 mode : {1, 2, 3, 4}) {
    gameMode = mode;
    v.state = 0xFFFF;
    v.events = 0xF;
    ResetVehicleState(v);
    EXPECT_EQ(v.state, mode <= 2 ? Cvehicle::kAlive : 0u) << mode;
    EXPECT_EQ(v.events, Cvehicle::kBoostOff);
  }
  v.armour = v.shield = v.flux = 0;
  v.events = Cvehicle::kBoostOn | Cvehicle::kTurnLeft;
  EXPECT_EQ(RefitVehicle(v), 1);
  EXPECT_EQ(v.armour, static_cast<f32>(v.armourMax));
  EXPECT_EQ(v.shield, static_cast<f32>(v.shieldMax));
  EXPECT_EQ(v.flux, static_cast<f32>(v.fluxMax));
  EXPECT_GT(v.shield * v.flux * v.armour, 0.0f);
  EXPECT_EQ(v.events, Cvehicle::kBoostOff);
}

TEST_F(Players, PlaceAtSpawnTakesTheFarthestFreePointFirstOfEqualsAndRestartsTheVehicle) {
  struct Wall {
    Vec3 from, to;
    u32 age = 0;  // steps since it was laid
    i32 lifetime = 10;  // seconds
  };
  struct Mover {
    Vec3 at, facing;
    bool justPut = false;  // put down this step by the spawn rule, at a spawn point
  };
  struct Line {
    Vec3 from, to;
  };
  struct Case {
    const char *what;
    std::vector<Vec3> spawns;  // all facing +z
    std::vector<Vec3> others;  // living drivers, facing +z
    std::vector<Vec3> dead;
    std::vector<Wall> walls;  // live trail walls
    u32 chosen;
    std::vector<Mover> movers = {};  // living drivers
    std::vector<Mover> hunters = {};  // computer drivers
    Vec3 heading = Vec3(0, 0, 1);  // the vehicle leaves facing this way
    std::vector<Line> edges = {};
    u32 steps = 0;  // the world's steps before the spawn, the movers driving on
  };
  // The vehicle placed leaves at 76 km/h: 42 units in two seconds.
  const Case cases[] = {
      // Sums 40, 246.6, 280; its own place (at spawn 2) does not count.
      {"largest sum", {{0, 0, 0}, {120, 0, 0}, {0, 0, 160}}, {{0, 0, 0}, {0, 0, 40}}, {}, {}, 2},
      {"a tie keeps the first", {{0, 0, 0}, {80, 0, 0}, {-80, 0, 0}}, {{0, 0, -40}, {0, 0, 40}}, {}, {}, 1},
      {"alone: the first", {{50, 0, 0}, {0, 0, 90}, {-70, 0, 0}}, {}, {}, {}, 0},
      // Sums 399.2 and 482.3, but a driver has just left the second point:
      // it runs four units beside the way, too near to pass.
      {"a living driver on the farthest point",
       {{-20, 0, 0}, {120, 0, 0}},
       {{124, 0, 0}, {-100, 0, 100}, {-100, 0, -100}},
       {},
       {},
       0},
      {"a dead driver there holds nothing", {{-20, 0, 0}, {120, 0, 0}}, {{-100, 0, 100}, {-100, 0, -100}}, {{121, 0, 0}},
       {}, 1},
      {"a wall running from the farthest point",
       {{-20, 0, 0}, {120, 0, 0}},
       {{-100, 0, 100}, {-100, 0, -100}},
       {},
       {{{120, 0, 5}, {120, 0, 40}}},
       0},
      {"a wall across the way thirty units on",
       {{-20, 0, 0}, {120, 0, 0}},
       {{-100, 0, 100}, {-100, 0, -100}},
       {},
       {{{110, 0, 30}, {130, 0, 30}}},
       0},
      // Half a second of its life is left; the vehicle needs a second.
      {"a wall gone before the vehicle gets there",
       {{-20, 0, 0}, {120, 0, 0}},
       {{-100, 0, 100}, {-100, 0, -100}},
       {},
       {{{110, 0, 30}, {130, 0, 30}, 30, 1}},
       1},
      // Its trail left a wall across x = 120 about a second before the
      // spawn; walls of its neon stand four seconds.
      {"a wall a driver laid across the way a second ago",
       {{-20, 0, 0}, {120, 0, 0}},
       {{-100, 0, 100}, {-100, 0, -100}},
       {},
       {},
       0,
       {{{148, 0, 30}, {-1, 0, 0}}},
       {},
       Vec3(0, 0, 1),
       {},
       180},
      // The rival passes x = 120 after 0.6 s; the vehicle gets there after 1.7.
      {"a rival about to cross the way ahead",
       {{-20, 0, 0}, {120, 0, 0}},
       {{-100, 0, 100}, {-100, 0, -100}},
       {},
       {},
       0,
       {{{130, 0, 40}, {-1, 0, 0}}}},
      // Slower, it would run into the trail the vehicle lays ahead of it. The
      // third point is the farthest from the others: the driver gets it.
      {"a driver just put down behind the way",
       {{-20, 0, 0}, {120, 0, 0}, {120, 0, -15}},
       {{-100, 0, 100}, {-100, 0, -100}},
       {},
       {},
       0,
       {{{120, 0, -15}, {0, 0, 1}, true}}},
      // 42 units from the second point, which would be its nearest quarry.
      {"a computer driver would go for it",
       {{-20, 0, 0}, {120, 0, 0}},
       {{-100, 0, 100}, {-100, 0, -100}},
       {},
       {},
       0,
       {},
       {{{150, 0, -30}, {-1, 0, 0}}}},
      // Its quarry is the driver five units off; the way is twenty.
      {"a computer driver beside the way, though it goes for another",
       {{-20, 0, 0}, {120, 0, 0}},
       {{-120, 0, 100}, {-120, 0, -100}, {-120, 0, 0}, {145, 0, 10}},
       {},
       {},
       0,
       {},
       {{{140, 0, 10}, {1, 0, 0}}}},
      // Nearest drivers 5, 20 and 10 away: the first runs beside the way of
      // spawn 0, and spawn 1's runs into the trail the driver 20 ahead lays.
      {"a driver alongside and one ahead; behind a slower one is free",
       {{0, 0, 0}, {50, 0, 0}, {-50, 0, 20}},
       {{5, 0, 0}, {50, 0, 20}, {-50, 0, 10}},
       {},
       {},
       2},
      {"an arena edge across the way",
       {{-20, 0, 0}, {120, 0, 0}},
       {{-100, 0, 100}, {-100, 0, -100}},
       {},
       {},
       0,
       {},
       {},
       Vec3(0, 0, 1),
       {{{110, 0, 30}, {130, 0, 30}}}},
      // After its 78 steps the rival is at x = 122.4, its chain from 116 to
      // 121.5: across x = 120, and not yet a wall.
      {"a rival's chain across the way, not yet a wall",
       {{-20, 0, 0}, {120, 0, 0}},
       {{-100, 0, 100}, {-100, 0, -100}},
       {},
       {},
       0,
       {{{100, 0, 30}, {1, 0, 0}}},
       {},
       Vec3(0, 0, 1),
       {},
       78},
      // Turned 15 degrees the way still grazes an end of the wall.
      {"every way blocked: the heading turns as little as it takes",
       {{0, 0, 0}},
       {},
       {},
       {{{-5, 0, 20}, {5, 0, 20}}},
       0,
       {},
       {},
       Vec3(0.5f, 0, 0.8660254f)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Cworld w;
    w.grid.Init(25, 300.0f);
    for (const Vec3 &s : c.spawns) w.spawnPoints.push_back({s, Vec3(0, 0, 5)});
    u32 id = 20;
    for (const Vec3 &o : c.others) Join(w, id++, 0, o)->state = Cvehicle::kAlive;
    for (const Vec3 &o : c.dead) Join(w, id++, 0, o)->state = Cvehicle::kDead;
    for (const Mover &m : c.movers) {
      Cvehicle *mover = Join(w, id++, 0, m.at);
      // Driven by another machine, it drives on as it last said.
      mover->state = Cvehicle::kAlive | Cvehicle::kNetworkDriven;
      mover->heading = m.facing;
      mover->SetEvent(Cvehicle::kBoostOff);
      SetUpTrail(*mover);
      if (m.justPut) {
        ASSERT_EQ(PlaceAtSpawn(w, mover->playerId), 1);
        ASSERT_EQ(mover->position, m.at);
      }
    }
    for (const Line &e : c.edges) fixture::Arena::Edge(w, e.from, e.to);
    for (const Mover &m : c.hunters) {
      CaiDriver *hunter = new CaiDriver;
      hunter->playerId = id++;
      hunter->characterIndex = 0;
      LoadCharacterIntoVehicle(*hunter);
      hunter->LoadPersonality();
      hunter->position = m.at;
      hunter->heading = m.facing;
      hunter->state = Cvehicle::kAlive | Cvehicle::kControlledHere | Cvehicle::kComputerDriver;
      hunter->spawnedAt = GetFrameCount() - 600;
      w.AddPlayer(hunter);
    }
    for (const Wall &laid : c.walls) {
      CtrailSegment *wall = nullptr;
      ASSERT_EQ(w.pools.AllocSegment(&wall, 20), 1u);
      wall->corners[0] = laid.to;
      wall->corners[1] = laid.from;
      wall->corners[2] = laid.to + Vec3(0, 0.75f, 0);
      wall->corners[3] = laid.from + Vec3(0, 0.75f, 0);
      wall->SetLife(GetFrameCount() - laid.age, laid.lifetime, 20.0f);
      u32 handle = wall->id;
      ASSERT_GT(w.grid.RasteriseSegment(laid.from, laid.to, GridAddObjectCallback, &handle), 0u);
    }
    Cvehicle *v = new Cvehicle;
    v->playerId = 7;
    v->characterIndex = 2;
    LoadCharacterIntoVehicle(*v);
    v->position = Vec3(0, 0, 40);
    v->heading = Vec3(1, 0, 0);
    v->model = objects.Create3dObject(-1, "hover.x", v->position, v->heading, Vec3(1, 1, 1));
    const TrailDescriptor trail = {v->position, v->heading, 6, 20, 7, 0.7f, 0.6f, 0.75f, 0.85f, 0.45f, 0.005f, 0.15f,
                                   "Smog.png"};
    v->trail.Init(trail);
    v->state = Cvehicle::kDead | Cvehicle::kControlledHere;
    v->events = Cvehicle::kBoostOn;
    v->armour = 1;
    v->trail.Deactivate();
    w.AddPlayer(v);
    if (c.steps > 0) w.SetBatches(&arena.batches);
    for (u32 k = 0; k < c.steps; ++k) {
      IncrementFrameCount();
      w.Update();
      w.UpdateWalls();
      w.UpdateTrailSegments();
    }

    ASSERT_EQ(PlaceAtSpawn(w, 7), 1);
    const Vec3 &s = c.spawns[c.chosen];
    EXPECT_EQ(v->position, s);
    EXPECT_NEAR(v->heading.x, c.heading.x, 1e-5f);
    EXPECT_NEAR(v->heading.z, c.heading.z, 1e-5f);
    EXPECT_EQ(v->state, Cvehicle::kAlive | Cvehicle::kControlledHere);
    EXPECT_EQ(v->events, Cvehicle::kBoostOff);
    EXPECT_EQ(v->armour, static_cast<f32>(v->armourMax));
    EXPECT_TRUE(v->trail.IsActive());
    // The collision spheres stand at the new place before any step runs.
    CollisionSphere sphere;
    ASSERT_EQ(v->model->GetBoundingSphere(2, &sphere), 1u);
    EXPECT_NEAR(sphere.x, s.x, 1e-4f);
    EXPECT_NEAR(sphere.z, s.z, 1e-4f);
    RemoveAllPlayers(w);
  }
}

// A player just put down is owed its first two seconds by the spawns that
// come after it: another player asking a moment later is not put where its
// trail stands on the first one's way before that one gets there. Both join
// and spawn through the server's own operations, in a round that has run a
// while, and neither steers.
TEST_F(Players, ASpawnAMomentLaterLeavesTheWayOfTheOneJustPutDownFree) {
  struct Case {
    const char *what;
    // The first player's point (it is alone, so it takes the first), the
    // point farthest from it, and a nearer one that leaves its way alone.
    std::vector<SpawnPoint> spawns;
  };
  const Case cases[] = {
      // The second player crosses 30 units on, a second before the first
      // gets there.
      {"across its way", {{{0, 0, 0}, {0, 0, 1}}, {{-15, 0, 30}, {1, 0, 0}}, {{25, 0, 5}, {1, 0, 0}}}},
      // The slower first player would follow the second's trail.
      {"ahead on its line", {{{0, 0, 0}, {0, 0, 1}}, {{0, 0, 20}, {0, 0, 1}}, {{12, 0, -3}, {0, 0, -1}}}},
  };
  gameMode = kModeDeathMatch;
  Cworld &server = GetServerWorld();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RemoveAllPlayers(server);
    server.Empty();
    arena.Prepare(server, Cworld::kServerWorld);
    server.spawnPoints = c.spawns;
    Cvehicle *first = JoinServer(1, 3);  // 62 km/h
    // The round has run three seconds while the first player loaded the arena.
    for (u32 k = 0; k < 180; ++k) Step(server);
    ASSERT_EQ(PlaceAtSpawn(server, 1), 1);
    ASSERT_EQ(first->position, c.spawns[0].position);
    Cvehicle *second = JoinServer(2, 2);  // 76 km/h
    const u32 askedAt = 5;
    for (u32 k = 0; k < askedAt; ++k) Step(server);
    ASSERT_EQ(PlaceAtSpawn(server, 2), 1);
    const Vec3 put = second->position;
    for (u32 k = askedAt; k < 120 && !first->HasState(Cvehicle::kHit); ++k) Step(server);
    EXPECT_FALSE(first->HasState(Cvehicle::kHit))
        << "the first player was hit within two seconds of its spawn, by player " << +first->killerId
        << "; the second was put at " << put.x << ", " << put.z;
    EXPECT_FALSE(second->HasState(Cvehicle::kHit));
  }
}

TEST_F(Players, WithoutSpawnPointsOrAVehicleNothingIsPlaced) {
  Cvehicle *v = Join(world, 9, 0, Vec3(3, 0, 4));
  v->state = Cvehicle::kDead;
  EXPECT_EQ(PlaceAtSpawn(world, 9), 0);
  EXPECT_EQ(InitRandPlayers(world, 3), 0);
  EXPECT_EQ(world.GetPlayerCount(), 1u);
  EXPECT_EQ(v->position, Vec3(3, 0, 4));
  EXPECT_EQ(v->state, Cvehicle::kDead);
  Spawns(world, {{1, 0, 1}});
  EXPECT_EQ(PlaceAtSpawn(world, 10), 0);
  EXPECT_EQ(v->position, Vec3(3, 0, 4));
  EXPECT_EQ(FindPlayerIndex(world, 10), -1);
  EXPECT_EQ(FindPlayerByCharacter(world, 0), 0);
}

TEST_F(Players, RemovingASlotMovesTheLaterOnesDownWithTheirScores) {
  Cworld &client = GetClientWorld();
  client.SetFlags(Cworld::kClientWorld);
  for (u32 i = 0; i < 5; ++i) {
    Cvehicle *v = Join(client, 10 + i, i, Vec3());
    v->model = objects.Create3dObject(0, "hover.x", Vec3(), Vec3(0, 0, 1), Vec3(1, 1, 1));
    v->boostImages.push_back({0, objects.Create3dObject(0, "hover.x", Vec3(), Vec3(0, 0, 1), Vec3(1, 1, 1))});
    *client.GetSlotScore(i) = {10 + i, i * 2, i * 3};
  }
  ASSERT_EQ(objects.Get3dObjectCount(0), 10u);
  EXPECT_EQ(HidePlayer(client, 12), 1);
  EXPECT_EQ(client.GetPlayer(2)->model->IsVisible(), 0u);  // a dead hull does not stand in the arena
  EXPECT_EQ(client.GetPlayer(2)->boostImages[0].image->IsVisible(), 0u);

  EXPECT_EQ(RemovePlayer(client, 12), 1);
  ASSERT_EQ(client.GetPlayerCount(), 4u);
  const u32 ids[4] = {10, 11, 13, 14};
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(client.GetPlayer(i)->playerId, ids[i]);
    EXPECT_EQ(client.GetSlotScore(i)->playerId, ids[i]);
    EXPECT_EQ(client.GetSlotScore(i)->kills, (ids[i] - 10) * 2);
    EXPECT_EQ(client.GetSlotScore(i)->deaths, (ids[i] - 10) * 3);
  }
  EXPECT_EQ(objects.Get3dObjectCount(0), 8u);  // its model and boost image are gone
  EXPECT_EQ(RemovePlayer(client, 12), -1);
  EXPECT_EQ(HidePlayer(client, 12), -1);

  EXPECT_EQ(RemoveAllPlayers(client), 1);
  EXPECT_EQ(client.GetPlayerCount(), 0u);
  EXPECT_EQ(objects.Get3dObjectCount(0), 0u);
  EXPECT_EQ(client.GetSlotScore(3)->playerId, 14u);  // the score table stays
}

// The entry a client of character 3 sends, and a custom vehicle's.
PlayerEntry BuiltInEntry(u8 id) {
  PlayerEntry e = {};
  e.characterIndex = 3;
  e.playerId = id;
  return e;
}
PlayerEntry CustomEntry(u8 id) {
  PlayerEntry e = {};
  std::memset(e.name, 'k', sizeof(e.name));  // no terminator of its own
  e.characterIndex = 255;
  e.chassisId = 4;
  e.shieldId = 57;
  e.engineId = 2;
  e.fluxDriveId = 1;
  e.neonId = 3;
  e.playerId = id;
  e.red = 10, e.green = 20, e.blue = 30, e.alpha = 40;
  return e;
}

TEST_F(Players, NetworkPlayersJoinByModeAndRoster) {
  Cworld &server = GetServerWorld();
  server.SetFlags(Cworld::kServerWorld);
  Spawns(server, {{0, 0, 0}, {40, 0, 0}, {0, 0, 80}});
  GetGameSetup()->localCharacter = 6;
  Join(server, 8, 0, Vec3(0, 0, 0))->state = Cvehicle::kAlive;
  SetSpawnCounter(1);

  {  // The client's roster: identity only, parked until the client sets it up.
    Cvehicle v;
    ASSERT_EQ(AddNetworkPlayer(v, BuiltInEntry(2), 1), 1);
    EXPECT_EQ(v.playerId, 2u);
    EXPECT_EQ(v.characterIndex, 3u);
    EXPECT_STREQ(v.entry.name, characters->characters[3].name);
    EXPECT_EQ(v.position, Vec3(0, 1, 0));
    EXPECT_EQ(v.heading, Vec3(0, 0, 1));
    EXPECT_EQ(v.spawned, 0);
    EXPECT_EQ(GetSpawnCounter(), 1u);
  }
  {  // Instant Action on the server: alive at once at the next spawn point.
    Cvehicle *v = new Cvehicle;
    ASSERT_EQ(AddNetworkPlayer(*v, BuiltInEntry(0), kServerRoster), 1);
    EXPECT_EQ(v->position, Vec3(40, 0, 0));
    EXPECT_EQ(GetSpawnCounter(), 2u);
    EXPECT_EQ(v->state, Cvehicle::kAlive);
    EXPECT_EQ(v->characterIndex, 6u);  // circuit points go to the local player's slot
    EXPECT_EQ(v->spawned, 1);
    EXPECT_TRUE(v->trail.IsActive());
    EXPECT_EQ(v->trail.GetOwner(), 0);
    server.AddPlayer(v);
  }
  {  // DeathMatch: waiting at the point farthest from the others.
    gameMode = 4;
    Cvehicle *v = new Cvehicle;
    ASSERT_EQ(AddNetworkPlayer(*v, CustomEntry(1), kServerRoster), 1);
    EXPECT_EQ(v->position, Vec3(0, 0, 80));
    EXPECT_EQ(v->state, Cvehicle::kDead);
    EXPECT_EQ(v->spawned, 1);
    // A custom vehicle: its own parts, colour and record, the name cut short.
    EXPECT_EQ(v->entry.characterIndex, 255);
    EXPECT_EQ(v->shieldMax, 0u);
    EXPECT_EQ(v->armourMax, static_cast<u32>(parts->chassis[4].armor));
    EXPECT_EQ(v->neonDamage, static_cast<f32>(parts->neons[3].damage));
    EXPECT_EQ(std::string(v->entry.name), std::string(23, 'k'));
    const u8 colour[4] = {10, 20, 30, 40};
    EXPECT_EQ(std::memcmp(v->colour, colour, 4), 0);
    server.AddPlayer(v);
  }
  EXPECT_TRUE(arena.boxes.boxes.empty());
}

TEST_F(Players, NetworkPlayersThatCannotJoinSetNothing) {
  Cworld &server = GetServerWorld();
  server.SetFlags(Cworld::kServerWorld);
  struct Case {
    const char *what;
    PlayerEntry entry;
    u32 mode;
  };
  PlayerEntry badChassis = CustomEntry(3);
  badChassis.chassisId = static_cast<u8>(parts->chassis.size());
  PlayerEntry badShield = CustomEntry(3);
  badShield.shieldId = 200;
  const Case refused[] = {
      {"player id 18", BuiltInEntry(18), 1},
      {"a custom chassis the catalogue lacks", badChassis, 1},
      {"a custom shield the catalogue lacks", badShield, kServerRoster},
      {"no spawn point on the server", BuiltInEntry(3), kServerRoster},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.what);
    Cvehicle v;
    v.state = 0x77;
    EXPECT_EQ(AddNetworkPlayer(v, c.entry, c.mode), 0);
    EXPECT_EQ(v.state, 0x77u);
    EXPECT_EQ(v.playerId, 0u);
    EXPECT_EQ(v.armourMax, 0u);
  }
  // A full server world takes no ninth player.
  Spawns(server, {{0, 0, 0}});
  for (u32 i = 0; i < 8; ++i) Join(server, 8 + i, i, Vec3());
  Cvehicle ninth;
  EXPECT_EQ(AddNetworkPlayer(ninth, BuiltInEntry(3), kServerRoster), 0);
  EXPECT_EQ(ninth.playerId, 0u);
  // A peer's bad ids never stall the host with a box.
  EXPECT_TRUE(arena.boxes.boxes.empty());
}

TEST(PlayerStateRecord, TravelsByteExactInItsSlot) {
  const PlayerState s = {1.5f, -2.0f, 0.0f, 1.0f, 5, 9, 1};
  u8 slot[kPlayerStateSlot];
  std::memset(slot, 0xAB, sizeof(slot));
  EncodePlayerState(s, slot);
  const u8 expected[kPlayerStateSlot] = {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 5,    9,    1,    0};
  EXPECT_EQ(std::memcmp(slot, expected, sizeof(slot)), 0);

  PlayerState back;
  ASSERT_EQ(DecodePlayerState(slot, kPlayerStateSize, &back), 1u);
  EXPECT_EQ(back.x, 1.5f);
  EXPECT_EQ(back.z, -2.0f);
  EXPECT_EQ(back.headingZ, 1.0f);
  EXPECT_EQ(back.events, 5);
  EXPECT_EQ(back.playerId, 9);
  EXPECT_EQ(back.alive, 1);
  EXPECT_EQ(DecodePlayerState(slot, kPlayerStateSize - 1, &back), 0u);
  EXPECT_EQ(back.playerId, 0);
}

TEST_F(Players, WrittenStatesAreZeroedAndCarryTheVehicle) {
  Cvehicle v;
  v.playerId = 9;
  v.position = Vec3(3, 7, -4);
  v.heading = Vec3(0.6f, 0, 0.8f);
  v.events = 0x105;
  v.state = Cvehicle::kAlive;
  PlayerState s;
  std::memset(&s, 0xAB, sizeof(s));
  WritePlayerState(v, &s);
  u8 raw[sizeof(s)];
  std::memcpy(raw, &s, sizeof(s));
  EXPECT_EQ(raw[19], 0);  // the padding leaves zeroed
  EXPECT_EQ(s.x, 3.0f);
  EXPECT_EQ(s.z, -4.0f);
  EXPECT_EQ(s.headingX, 0.6f);
  EXPECT_EQ(s.headingZ, 0.8f);
  EXPECT_EQ(s.events, 5);
  EXPECT_EQ(s.alive, 1);

  v.playerId = 255;  // no player: only the id
  WritePlayerState(v, &s);
  std::memcpy(raw, &s, sizeof(s));
  for (u32 i = 0; i < sizeof(s); ++i) EXPECT_EQ(raw[i], i == 17 ? 255 : 0) << i;
}

TEST_F(Players, StatesFromTheNetworkAreCheckedBeforeUse) {
  const f32 nan = std::nanf("");
  const f32 inf = INFINITY;
  struct Case {
    const char *what;
    u32 worldFlags;
    PlayerState in;
    Vec3 position, heading;
    u32 state;
  };
  // The vehicle starts alive at (1, 2, 3) facing +x with events 0.
  const Vec3 start(1, 2, 3), east(1, 0, 0);
  const Case cases[] = {
      {"a good state", Cworld::kClientWorld, {5, 6, 0, 2, 4, 1, 1}, {5, 2, 6}, {0, 0, 1}, Cvehicle::kAlive},
      {"x not a number: ignored", Cworld::kClientWorld, {nan, 6, 0, 1, 4, 1, 0}, start, east, Cvehicle::kAlive},
      {"z infinite: ignored", Cworld::kClientWorld, {5, inf, 0, 1, 4, 1, 0}, start, east, Cvehicle::kAlive},
      {"no heading: the old one stays", Cworld::kClientWorld, {5, 6, 0, 0, 4, 1, 1}, {5, 2, 6}, east,
       Cvehicle::kAlive},
      {"heading not a number: the old one stays", Cworld::kClientWorld, {5, 6, nan, 1, 4, 1, 1}, {5, 2, 6}, east,
       Cvehicle::kAlive},
      {"dead on the client", Cworld::kClientWorld, {5, 6, 3, 4, 4, 1, 0}, {5, 2, 6}, {0.6f, 0, 0.8f},
       Cvehicle::kDead},
      {"the server decides deaths itself", Cworld::kServerWorld, {5, 6, 3, 4, 4, 1, 0}, {5, 2, 6},
       {0.6f, 0, 0.8f}, Cvehicle::kAlive},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Cworld w;
    w.SetFlags(c.worldFlags);
    Cvehicle v;
    v.position = start;
    v.heading = east;
    v.state = Cvehicle::kAlive;
    ApplyPlayerUpdate(w, v, c.in);
    EXPECT_EQ(v.position, c.position);
    EXPECT_NEAR(v.heading.x, c.heading.x, 1e-6f);
    EXPECT_NEAR(v.heading.z, c.heading.z, 1e-6f);
    EXPECT_EQ(v.state, c.state);
    EXPECT_EQ(v.events, std::isfinite(c.in.x) && std::isfinite(c.in.z) ? 4u : 0u);
  }

  // A client sees a vehicle come alive again.
  Cworld &client = GetClientWorld();
  client.SetFlags(Cworld::kClientWorld);
  Cvehicle *v = Join(client, 3, 0, Vec3());
  v->model = objects.Create3dObject(0, "hover.x", Vec3(), Vec3(0, 0, 1), Vec3(1, 1, 1));
  v->model->SetVisible(0);
  v->state = Cvehicle::kDead;
  ApplyPlayerUpdate(client, *v, PlayerState{1, 1, 0, 1, 0, 3, 1});
  EXPECT_EQ(v->state, Cvehicle::kAlive);
  EXPECT_EQ(v->model->IsVisible(), 1u);
}

// Circuit opponents 1 to 7 hold characters 1 to 7; slot 0 is the local player.
void Opponents() {
  for (i32 k = 0; k < 8; ++k) GetCircuitStandings()->slots[k].characterIndex = k;
}

TEST_F(Players, InitRandPlayersFillsTheWorldWithTheCircuitOpponents) {
  Cworld &server = GetServerWorld();
  server.SetFlags(Cworld::kServerWorld);
  Spawns(server, {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
  Opponents();
  Join(server, 3, 0, Vec3());
  EXPECT_EQ(InitRandPlayers(server, 8), 0);  // no room left for the local player
  EXPECT_EQ(server.GetPlayerCount(), 1u);

  SetSpawnCounter(2);
  ASSERT_EQ(InitRandPlayers(server, 7), 1);
  ASSERT_EQ(server.GetPlayerCount(), 7u);
  for (u32 k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    CaiDriver *d = dynamic_cast<CaiDriver *>(server.GetPlayer(k));
    ASSERT_NE(d, nullptr);
    const CharacterInfo &c = characters->characters[k + 1];
    EXPECT_EQ(d->playerId, 8 + k);
    EXPECT_EQ(d->characterIndex, k + 1);
    EXPECT_EQ(d->turnMin, static_cast<i32>(c.driver.turnMin * 60));
    EXPECT_STREQ(d->entry.name, c.name);
    EXPECT_EQ(d->state, Cvehicle::kAlive | Cvehicle::kControlledHere | Cvehicle::kComputerDriver);
    EXPECT_EQ(d->position, Vec3(10.0f * ((k + 2) % 3 + 1), 0, 0));
    EXPECT_EQ(d->heading, Vec3(0, 0, 1));
    EXPECT_EQ(server.GetSlotScore(k)->playerId, 8 + k);
    EXPECT_TRUE(d->trail.IsActive());
    EXPECT_EQ(d->trail.GetOwner(), static_cast<i32>(8 + k));
    // The hull of its chassis, hidden, where it stands.
    ASSERT_NE(d->model, nullptr);
    EXPECT_EQ(d->model->IsVisible(), 0u);
    EXPECT_EQ(d->model->GetPosition(), d->position);
  }
  EXPECT_EQ(GetSpawnCounter(), 9u);
  EXPECT_EQ(objects.Get3dObjectCount(0), 7u);
  EXPECT_TRUE(arena.boxes.boxes.empty());
  RemoveAllPlayers(server);
  EXPECT_EQ(objects.Get3dObjectCount(0), 0u);
}

TEST_F(Players, AddAIPlayerTakesAFreeCharacterUntilTheWorldIsFull) {
  Cworld &server = GetServerWorld();
  server.SetFlags(Cworld::kServerWorld);
  Spawns(server, {{10, 0, 0}});
  Opponents();
  ASSERT_EQ(InitRandPlayers(server, 7), 1);
  // Characters 1 to 7 drive and 0 is the local player's: nobody is free.
  GetGameSetup()->localCharacter = 0;
  EXPECT_EQ(AddAIPlayer(), -1);
  EXPECT_EQ(server.GetPlayerCount(), 7u);
  EXPECT_EQ(GetAiCounter(), 0u);

  // A custom character is free; it travels as a custom one, under the
  // first id that no driver has.
  CharacterInfo custom = characters->characters[2];
  std::snprintf(custom.name, sizeof(custom.name), "%s", "Homebuilt");
  ASSERT_EQ(characters->AddCustom(custom), 8);
  GameSrand(11);
  EXPECT_EQ(AddAIPlayer(), 15);
  ASSERT_EQ(server.GetPlayerCount(), 8u);
  Cvehicle *added = server.GetPlayer(7);
  EXPECT_EQ(added->characterIndex, 8u);
  EXPECT_EQ(added->entry.characterIndex, 255);
  EXPECT_EQ(added->state, Cvehicle::kAlive | Cvehicle::kControlledHere | Cvehicle::kComputerDriver);
  EXPECT_EQ(server.GetSlotScore(7)->playerId, 15u);
  EXPECT_EQ(GetAiCounter(), 1u);
  ASSERT_NE(added->model, nullptr);
  EXPECT_EQ(PlaceAtSpawn(server, 15), 1);

  std::snprintf(custom.name, sizeof(custom.name), "%s", "Homebuilt Two");
  ASSERT_EQ(characters->AddCustom(custom), 9);  // even with a free character, a ninth is refused
  EXPECT_EQ(AddAIPlayer(), -1);
  EXPECT_EQ(server.GetPlayerCount(), 8u);
}

}  // namespace
