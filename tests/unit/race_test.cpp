// Eight computer drivers race a whole round on every shipped arena, headless
// in the server world: they move and steer, leave walls, die, and the round
// ends once the time is up and sudden death has closed the arena. The same
// seed gives the same race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "unit/support/content_fixture.h"
#include "unit/support/race_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr i32 kRoundSeconds = 20;
// The time limit, then at most the 30 seconds sudden death takes to close
// the arena, and a second for the last hits to land.
constexpr u32 kStepBound = kRoundSeconds * 60 + 1800 + 60;

struct Outcome {
  u32 endTick = 0;
  bool ended = false;
  std::vector<u32> deathOrder;  // player ids
  std::vector<u32> deathTicks;
  u32 mostWalls = 0;
  std::vector<f32> travelled;  // per slot
  std::vector<u32> turnsSeen;  // per slot: turn event bits ever set
  std::vector<f32> finalPlaces;  // x, z per slot
  std::vector<u8> diedEarly;  // per slot: dead before the measured race began
  bool finite = true;
};

Outcome RunRace(fixture::Race &race, const char *data, u32 seed) {
  Outcome o;
  if (!race.Load(data) || !race.Start(seed, kRoundSeconds)) return o;
  Cworld &world = race.World();
  const u32 count = world.GetPlayerCount();
  o.travelled.assign(count, 0.0f);
  o.turnsSeen.assign(count, 0);
  // The seven set off from the first seven spawns a second before the top-up
  // driver came: the way from there counts, for one that dies soon after.
  for (u32 i = 0; i < count; ++i) {
    const Cvehicle *v = world.GetPlayer(i);
    const u32 spawn = v->playerId - kFirstAiPlayerId;
    if (spawn < 7 && spawn < world.spawnPoints.size())
      o.travelled[i] = Vec3Length(v->position - world.spawnPoints[spawn].position);
  }
  // A driver can die in that second; it raced, but has nothing to show here.
  std::vector<u8> dead(count, 0);
  for (u32 i = 0; i < count; ++i) o.diedEarly.push_back(world.GetPlayer(i)->HasState(Cvehicle::kDead) ? 1 : 0);
  while (!race.RoundOver() && world.tick < kStepBound) {
    std::vector<Vec3> before;
    for (Cvehicle *v : world.players) before.push_back(v->position);
    race.Step();
    for (u32 i = 0; i < count; ++i) {
      Cvehicle *v = world.GetPlayer(i);
      o.travelled[i] += Vec3Length(v->position - before[i]);
      o.turnsSeen[i] |= v->events & (Cvehicle::kTurnLeft | Cvehicle::kTurnRight);
      o.finite = o.finite && std::isfinite(v->position.x) && std::isfinite(v->position.z) &&
                 std::isfinite(v->heading.x) && std::isfinite(v->heading.z) && std::isfinite(v->shield) &&
                 std::isfinite(v->armour) && std::isfinite(v->flux);
      if (!dead[i] && v->HasState(Cvehicle::kDead)) {
        dead[i] = 1;
        o.deathOrder.push_back(v->playerId);
        o.deathTicks.push_back(world.tick);
      }
    }
    if (world.pools.GetLiveWallCount() > o.mostWalls) o.mostWalls = world.pools.GetLiveWallCount();
  }
  o.ended = race.RoundOver();
  o.endTick = world.tick;
  for (Cvehicle *v : world.players) {
    o.finalPlaces.push_back(v->position.x);
    o.finalPlaces.push_back(v->position.z);
  }
  return o;
}

class HeadlessRace : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(BRIND_RUN_DIR);
    parts = std::make_unique<CpartsData>();
    characters = std::make_unique<CcharacterList>();
    levels = std::make_unique<ClevelList>();
  }
  void TearDown() override { fs::current_path(previous); }

  fs::path previous;
  fixture::BoxRecorder boxes;
  std::unique_ptr<CpartsData> parts;
  std::unique_ptr<CcharacterList> characters;
  std::unique_ptr<ClevelList> levels;
};

TEST_F(HeadlessRace, EightDriversRaceAWholeRoundOnEveryShippedArenaTheSameWayTwice) {
  ASSERT_EQ(levels->levels.size(), 4u);
  for (const LevelInfo &level : levels->levels) {
    SCOPED_TRACE(level.name);
    fixture::Race race;
    const Outcome a = RunRace(race, level.data, 1234);
    ASSERT_EQ(a.travelled.size(), 8u);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
    EXPECT_TRUE(a.finite);
    f32 longest = 0;
    for (u32 i = 0; i < 8; ++i) {
      // Everyone drove off and steered, at least until it died; the best
      // lasted long enough to cross the arena a few times.
      if (a.diedEarly[i]) continue;
      EXPECT_GT(a.travelled[i], 5.0f) << i;
      EXPECT_NE(a.turnsSeen[i], 0u) << i;
      longest = a.travelled[i] > longest ? a.travelled[i] : longest;
    }
    EXPECT_GT(longest, 300.0f);
    EXPECT_GT(a.mostWalls, 40u);
    EXPECT_TRUE(a.ended) << "still alive at tick " << a.endTick << ": " << race.Alive();
    EXPECT_GE(a.deathOrder.size(), 7u);
    EXPECT_LE(a.endTick, kStepBound);
    EXPECT_GE(a.endTick, static_cast<u32>(kRoundSeconds * 60));

    const Outcome b = RunRace(race, level.data, 1234);
    EXPECT_EQ(a.endTick, b.endTick);
    EXPECT_EQ(a.deathOrder, b.deathOrder);
    EXPECT_EQ(a.deathTicks, b.deathTicks);
    EXPECT_EQ(a.mostWalls, b.mostWalls);
    EXPECT_EQ(a.finalPlaces, b.finalPlaces);

    std::string deaths;
    for (u32 k = 0; k < a.deathOrder.size(); ++k)
      deaths += " " + std::to_string(a.deathOrder[k]) + "@" + std::to_string(a.deathTicks[k]);
    for (f32 t : a.travelled) deaths += " t" + std::to_string(static_cast<int>(t));
    std::printf("%s: round over at tick %u, %u walls at most, deaths%s\n", level.name, a.endTick, a.mostWalls,
                deaths.c_str());
  }
}

// A player who does not steer has time to react, wherever the spawn
// rotation puts it: on every shipped arena, from every spawn, beside every
// number of computer drivers the course selection offers, on the spawns
// before the player's as the game puts them, no rival ends it in the first
// two seconds. (A Circuit round starts the rotation afresh: its player's
// spawn is one of these.) That means something only while the rivals race:
// each one still alive at the end has driven a good way, and so has the
// player.
TEST_F(HeadlessRace, NoRivalEndsAPlayerWhoDoesNotSteerInItsFirstTwoSeconds) {
  constexpr u32 kSeeds = 20;
  constexpr u32 kSteps = 2 * 60;
  constexpr f32 kDrivenOff = 30.0f;  // two seconds at the slowest engine cover 34 m
  ASSERT_EQ(levels->levels.size(), 4u);
  fixture::Race race;
  for (const LevelInfo &level : levels->levels) {
    ASSERT_EQ(race.Load(level.data), 1) << level.name;
    const u32 spawns = static_cast<u32>(race.World().spawnPoints.size());
    for (u32 spawn = 0; spawn < spawns; ++spawn) {
      for (u32 drivers = 1; drivers <= 7; ++drivers) {
        std::string ended, parked;
        for (u32 seed = 1; seed <= kSeeds; ++seed) {
          ASSERT_EQ(race.Load(level.data), 1);
          ASSERT_EQ(race.StartLocal({.seed = seed, .drivers = drivers, .playerSpawn = spawn}), 1);
          Cworld &world = race.World();
          const Cvehicle *player = race.Player();
          std::vector<f32> driven(world.GetPlayerCount(), 0.0f);
          while (world.tick < kSteps && !player->HasState(Cvehicle::kDead)) {
            std::vector<Vec3> before;
            for (const Cvehicle *v : world.players) before.push_back(v->position);
            race.Step();
            for (u32 i = 0; i < world.GetPlayerCount(); ++i)
              driven[i] += Vec3Length(world.GetPlayer(i)->position - before[i]);
          }
          if (player->HasState(Cvehicle::kDead)) {
            ended += " seed " + std::to_string(seed) + " at tick " + std::to_string(world.tick) + " by " +
                     std::to_string(player->killerId) + ";";
            continue;
          }
          for (u32 i = 0; i < world.GetPlayerCount(); ++i) {
            const Cvehicle *v = world.GetPlayer(i);
            if (!v->HasState(Cvehicle::kDead) && driven[i] < kDrivenOff)
              parked += " seed " + std::to_string(seed) + " id " + std::to_string(v->playerId) + ";";
          }
        }
        const std::string where = std::string(level.name) + ", spawn " + std::to_string(spawn) + " beside " +
                                  std::to_string(drivers) + ":";
        EXPECT_TRUE(ended.empty()) << where << ended;
        EXPECT_TRUE(parked.empty()) << where << " parked" << parked;
      }
    }
  }
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

// A player who holds a turn comes round onto the trail it laid on the way:
// its own older walls stand in its way as anyone's do, the one it drives into
// dies, and the death is the player's own doing. Ghost (character 5) turns a
// circle in under four seconds and lays walls that last seven, strong enough
// to break its hull on the first lap; the circle from any start of World
// Space stays clear of the pylons and the outer wall.
TEST_F(HeadlessRace, APlayerWhoCirclesIntoItsOwnTrailIsEndedByIt) {
  constexpr i32 kGhost = 5;
  fixture::Race race;
  ASSERT_EQ(race.Load("world_space.txt"), 1);
  ASSERT_EQ(race.StartLocal({.drivers = 0, .character = kGhost}), 1);
  Cworld &world = race.World();
  Cvehicle *player = race.Player();
  ASSERT_EQ(world.GetPlayerCount(), 1u);
  ASSERT_STREQ(player->entry.name, "Ghost");
  // The driver holds Left from the start.
  race.SendPlayerEvents((player->events & ~Cvehicle::kTurnRight) | Cvehicle::kTurnLeft);

  // Walls that left the arena with life still in them: driven into.
  u32 cutShort = 0;
  const u32 bound = 10 * 60;
  while (world.tick < bound && !player->HasState(Cvehicle::kDead)) {
    std::vector<const CtrailSegment *> young;
    for (const CtrailSegment *w = world.pools.FirstActiveSegment(); w; w = w->NextActive()) {
      if (GetFrameCount() + 1 - w->birthTick < static_cast<u32>(w->lifetime) * 60u) young.push_back(w);
    }
    race.Step();
    for (const CtrailSegment *w = world.pools.FirstActiveSegment(); w; w = w->NextActive()) {
      young.erase(std::remove(young.begin(), young.end(), w), young.end());
    }
    cutShort += static_cast<u32>(young.size());
  }
  ASSERT_TRUE(player->HasState(Cvehicle::kDead)) << "still circling at tick " << world.tick;
  EXPECT_GT(world.tick, 3u * 60u) << "ended before it came round";
  EXPECT_TRUE(player->HasState(Cvehicle::kHit));
  EXPECT_EQ(player->killerId, fixture::Race::kLocalPlayerId);
  // Nothing was in its way but its own walls, and it came round onto one.
  EXPECT_GE(cutShort, 1u) << "no wall of its own was driven into";
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

TEST_F(HeadlessRace, LevelsLoadIntoWorldsAndOnlyThePresentationWorldGetsScenery) {
  fixture::Race race;
  ASSERT_TRUE(race.ready);
  C3dObjectLists &objects = race.graphics.GetObjects();
  ASSERT_EQ(race.Load("world_space.txt"), 1);
  EXPECT_EQ(race.World().spawnPoints.size(), 12u);
  EXPECT_GT(race.World().grid.GetEdgeCount(), 8u);
  EXPECT_EQ(objects.Get3dObjectCount(0), 0u);
  ModelEntry *hull = nullptr;
  EXPECT_EQ(race.graphics.GetModels().FindModel("Models\\chassis0.x", &hull), 1u);

  Cworld &client = GetClientWorld();
  client.SetFlags(Cworld::kClientWorld);
  EXPECT_EQ(LoadLevel(&client, "world_space.txt"), 1);
  EXPECT_EQ(client.spawnPoints.size(), 12u);
  EXPECT_EQ(objects.Get3dObjectCount(0), 1u);  // the arena model
  EXPECT_TRUE(boxes.boxes.empty());

  EXPECT_EQ(LoadLevel(&client, "no_such_level.txt"), 0);
  EXPECT_TRUE(boxes.Saw("ERROR: Level data not found."));
  EXPECT_EQ(LoadLevel(nullptr, "world_space.txt"), 0);
  client.Empty();
  client.flags = 0;
}

}  // namespace
