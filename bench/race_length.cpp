// How the shipped arenas race: for every arena, seven computer drivers start
// from the spawn points as an Instant Action race places them (the spawn
// rotation from 0, opponents drawn as the game draws them) and race the real
// server world, headless, until at most one is left; 20 seeds per arena by
// default. Prints, per arena, the median and range of the time to the first
// death and of the round's length, and for each spawn point how much open
// floor lies ahead of it (seconds before a driver who does not steer meets an
// edge at the slowest and the fastest engine) and which spawn stands nearest
// the line ahead. Then a driver who does not steer, started where the
// Instant Action player starts beside one and beside seven computer
// drivers: how long it lasts, and how often a rival's wall ends it rather
// than the edge at the end of its open floor.
//
// A measurement to read, not a test:  race_length [seeds [first seed]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/Graphics.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/app/MenuHooks.h"
#include "Game/data/PartsData.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Platform/messagebox.h"
#include "unit/support/race_fixture.h"
#include "unit/support/spawn_geometry.h"

namespace {

constexpr i32 kRoundSeconds = 45;  // an Instant Action race
constexpr u32 kDrivers = 7;
// The time limit, sudden death's thirty seconds to close the arena, and
// some slack: a race still running then is reported as such.
constexpr u32 kStepBound = (kRoundSeconds + 30 + 15) * 60;
constexpr f32 kSlowest = 62 * 0.2777778f, kFastest = 90 * 0.2777778f;  // engine cruise, m/s

struct Result {
  f32 firstDeath = -1;  // seconds, -1 when nobody died
  f32 roundLength = -1;  // seconds, -1 when the bound was reached
  bool firstByEdge = false;  // the first to die met an arena edge
};

Result Race(fixture::Race &race, const char *data, u32 seed) {
  Result r;
  if (!race.Load(data)) return r;
  GameSrand(seed);
  ResetFrameCount();
  GameSetup *setup = GetGameSetup();
  *setup = GameSetup{};
  setup->roundTime = kRoundSeconds;
  setup->localCharacter = static_cast<i32>(GameRand() % 8);
  InitCircuit(GetCircuitStandings(), 0);
  SetSpawnCounter(0);
  while (GetAiCounter() > 0) DecrementAiCounter();
  Cworld &world = race.World();
  world.tick = 0;
  if (!InitRandPlayers(world, kDrivers)) return r;
  while (world.tick < kStepBound) {
    race.Step();
    const u32 alive = race.Alive();
    if (r.firstDeath < 0 && alive < kDrivers) {
      r.firstDeath = static_cast<f32>(world.tick) / 60.0f;
      for (const Cvehicle *v : world.players)
        if (v->HasState(Cvehicle::kDead)) r.firstByEdge = r.firstByEdge || v->killerId == Cworld::kArenaKiller;
    }
    if (alive <= 1) {
      r.roundLength = static_cast<f32>(world.tick) / 60.0f;
      break;
    }
  }
  return r;
}

struct Straight {
  f32 out = -1;  // seconds until it was out, -1 when it lasted the bound
  bool byRival = false;  // a rival's wall, not an arena edge, ended it
};

i32 InstantAction() { return kModeInstantAction; }

// `drivers` computer drivers from the spawn rotation, then a vehicle that
// nobody steers where the Instant Action player starts: the next spawn.
Straight StraightOn(fixture::Race &race, const char *data, u32 drivers, u32 seed) {
  Straight r;
  if (!race.Load(data)) return r;
  GameSrand(seed);
  ResetFrameCount();
  GameSetup *setup = GetGameSetup();
  *setup = GameSetup{};
  setup->roundTime = kRoundSeconds;
  setup->localCharacter = 0;
  InitCircuit(GetCircuitStandings(), 0);
  SetSpawnCounter(0);
  while (GetAiCounter() > 0) DecrementAiCounter();
  Cworld &world = race.World();
  world.tick = 0;
  if (!InitRandPlayers(world, drivers)) return r;
  SetMenuHooks({.gameMode = InstantAction});
  Cvehicle *player = new Cvehicle;
  PlayerEntry entry{};
  entry.playerId = 1;
  entry.characterIndex = 0;
  if (!AddNetworkPlayer(*player, entry, kServerRoster)) {
    delete player;
    SetMenuHooks({});
    return r;
  }
  SetMenuHooks({});
  // Stepped here, as the player's own game steps it, with no keys pressed;
  // its hull, hidden, gives the collisions its spheres, as the server's does.
  player->SetState(Cvehicle::kControlledHere);
  const CpartsData *parts = GetPartsData();
  if (parts && player->entry.chassisId < parts->chassis.size()) {
    player->model = race.graphics.GetObjects().Create3dObject(0, parts->chassis[player->entry.chassisId].model,
                                                              player->position, player->heading, Vec3(1, 1, 1));
    if (player->model) player->model->SetVisible(0);
    player->PlaceModels();
  }
  world.AddPlayer(player);
  while (world.tick < kStepBound && !player->HasState(Cvehicle::kDead)) race.Step();
  if (player->HasState(Cvehicle::kDead)) {
    r.out = static_cast<f32>(world.tick) / 60.0f;
    r.byRival = player->killerId != Cworld::kArenaKiller;
  }
  return r;
}

f32 Median(std::vector<f32> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PrintSpawns(const Cworld &world) {
  const std::vector<fixture::GroundSegment> lines = fixture::GroundLines(world.grid);
  std::printf("  spawn  position          heading         open floor  no steering   nearest spawn ahead\n");
  for (size_t i = 0; i < world.spawnPoints.size(); ++i) {
    const SpawnPoint &s = world.spawnPoints[i];
    const f32 open = fixture::OpenFloorAhead(s.position.x, s.position.z, s.heading.x, s.heading.z, lines);
    const fixture::SpawnAhead ahead = fixture::ClosestSpawnAhead(world.spawnPoints, i, open);
    std::printf("  %5zu  %7.1f %7.1f   %5.2f %5.2f   %7.1f m   %4.1f-%4.1f s", i, s.position.x, s.position.z,
                s.heading.x, s.heading.z, open, open / kFastest, open / kSlowest);
    if (ahead.other >= 0) {
      std::printf("   %d, %.1f m off the line %.1f m ahead\n", ahead.other, ahead.sideways, ahead.along);
    } else {
      std::printf("   none\n");
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  const u32 seeds = argc > 1 ? static_cast<u32>(std::max(1, std::atoi(argv[1]))) : 20;
  const u32 firstSeed = argc > 2 ? static_cast<u32>(std::max(0, std::atoi(argv[2]))) : 1;
  std::filesystem::current_path(BRIND_RUN_DIR);
  SetMessageBoxHandler([](const char *caption, const char *text, MessageBoxKind) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return MessageBoxAnswer::Ok;
  });
  CpartsData parts;
  CcharacterList characters;
  ClevelList levels;
  std::printf("%u computer drivers, %d s rounds, %u seeds per arena\n", kDrivers, kRoundSeconds, seeds);
  for (const LevelInfo &level : levels.levels) {
    fixture::Race race;
    if (!race.Load(level.data)) {
      std::printf("%s: does not load\n", level.name);
      continue;
    }
    std::printf("\n%s\n", level.name);
    PrintSpawns(race.World());
    std::vector<f32> firsts, lengths;
    u32 unfinished = 0, byEdge = 0;
    for (u32 seed = firstSeed; seed < firstSeed + seeds; ++seed) {
      const Result r = Race(race, level.data, seed);
      if (r.firstDeath >= 0) firsts.push_back(r.firstDeath);
      byEdge += r.firstByEdge ? 1 : 0;
      if (r.roundLength >= 0) {
        lengths.push_back(r.roundLength);
      } else {
        ++unfinished;
      }
    }
    std::sort(firsts.begin(), firsts.end());
    std::sort(lengths.begin(), lengths.end());
    if (!firsts.empty())
      std::printf("  first death: median %.1f s (%.1f to %.1f), on an arena edge in %u of %u races\n", Median(firsts),
                  firsts.front(), firsts.back(), byEdge, seeds);
    if (!lengths.empty())
      std::printf("  round length: median %.1f s (%.1f to %.1f)%s\n", Median(lengths), lengths.front(),
                  lengths.back(), unfinished ? ", some rounds unfinished" : "");
    for (u32 drivers : {1u, kDrivers}) {
      std::vector<f32> outs;
      u32 byRival = 0;
      for (u32 seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        const Straight r = StraightOn(race, level.data, drivers, seed);
        if (r.out >= 0) outs.push_back(r.out);
        byRival += r.byRival ? 1 : 0;
      }
      std::sort(outs.begin(), outs.end());
      if (!outs.empty())
        std::printf("  not steering at spawn %u beside %u: out after median %.1f s (%.1f to %.1f), "
                    "on a rival's wall in %u of %u races\n",
                    drivers, drivers, Median(outs), outs.front(), outs.back(), byRival, seeds);
    }
  }
  SetMessageBoxHandler(nullptr);
  return 0;
}
