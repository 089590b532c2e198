// How the shipped arenas race, in the real server world, headless, set up as
// an Instant Action race is (see fixture::Race::StartLocal). For every arena:
// each spawn point, how much open floor lies ahead of it (seconds before a
// driver who does not steer meets an edge at the fastest and the slowest
// engine) and which spawn stands nearest the line ahead; seven computer
// drivers alone on the first seven spawns of the rotation, racing until at
// most one is left: the median and range of the time to the first death and
// of the round's length. Then a player who does not steer, at every spawn the
// rotation can give it (it goes on from race to race), beside each number of
// computer drivers the course selection offers, on the spawns before it:
// how often a rival ends it within two seconds, how long it lasts, and how
// often a rival's wall rather than an arena edge ends it.
//
// A measurement to read, not a test:  race_length [seeds [first seed]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/PartsData.h"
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
// Long enough for a player to see the race start and react.
constexpr f32 kEarly = 2.0f;

struct Result {
  f32 firstDeath = -1;  // seconds, -1 when nobody died
  f32 roundLength = -1;  // seconds, -1 when the bound was reached
  bool firstByEdge = false;  // the first to die met an arena edge
};

Result Race(fixture::Race &race, const char *data, u32 seed) {
  Result r;
  const fixture::LocalRace how{.seed = seed, .drivers = kDrivers, .player = false, .roundSeconds = kRoundSeconds};
  if (!race.Load(data) || !race.StartLocal(how)) return r;
  Cworld &world = race.World();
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

// A player who does not steer, at `spawn`, beside `drivers` computer drivers.
Straight StraightOn(fixture::Race &race, const char *data, u32 spawn, u32 drivers, u32 seed) {
  Straight r;
  const fixture::LocalRace how{.seed = seed, .drivers = drivers, .playerSpawn = spawn, .roundSeconds = kRoundSeconds};
  if (!race.Load(data) || !race.StartLocal(how)) return r;
  Cworld &world = race.World();
  const Cvehicle *player = race.Player();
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
  std::printf("Instant Action races of %d s, %u seeds for each arena, spawn and number of drivers\n", kRoundSeconds,
              seeds);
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
    std::printf("  %u computer drivers alone on spawns 0 to %u:\n", kDrivers, kDrivers - 1);
    std::sort(firsts.begin(), firsts.end());
    std::sort(lengths.begin(), lengths.end());
    if (!firsts.empty())
      std::printf("  first death: median %.1f s (%.1f to %.1f), on an arena edge in %u of %u races\n", Median(firsts),
                  firsts.front(), firsts.back(), byEdge, seeds);
    if (!lengths.empty())
      std::printf("  round length: median %.1f s (%.1f to %.1f)%s\n", Median(lengths), lengths.front(),
                  lengths.back(), unfinished ? ", some rounds unfinished" : "");
    // The player's spawns: ended by a rival within two seconds, of how many
    // races, for each number of drivers; then over all of them, when it was
    // out and how often a rival ended it.
    std::printf("  a player who does not steer, ended by a rival within %.0f s, by its spawn and the drivers before"
                " it:\n  spawn  beside 1    2    3    4    5    6    7   out after median (range)   by a rival\n",
                kEarly);
    u32 earlyAll = 0, racesAll = 0, byRivalAll = 0;
    for (u32 spawn = 0; spawn < race.World().spawnPoints.size(); ++spawn) {
      std::vector<f32> outs;
      u32 byRival = 0;
      std::printf("  %5u        ", spawn);
      for (u32 drivers = 1; drivers <= kDrivers; ++drivers) {
        u32 early = 0;
        for (u32 seed = firstSeed; seed < firstSeed + seeds; ++seed) {
          const Straight r = StraightOn(race, level.data, spawn, drivers, seed);
          if (r.out >= 0) outs.push_back(r.out);
          byRival += r.byRival ? 1 : 0;
          early += r.byRival && r.out >= 0 && r.out <= kEarly ? 1 : 0;
        }
        std::printf("%s%3u", drivers > 1 ? "  " : "", early);
        earlyAll += early;
      }
      racesAll += seeds * kDrivers;
      byRivalAll += byRival;
      std::sort(outs.begin(), outs.end());
      if (!outs.empty()) {
        std::printf("   %4.1f s (%4.1f to %4.1f)    %3u of %u\n", Median(outs), outs.front(), outs.back(), byRival,
                    seeds * kDrivers);
      } else {
        std::printf("   never out\n");
      }
    }
    std::printf("  ended by a rival within %.0f s in %u of %u races, by a rival at any time in %u\n", kEarly, earlyAll,
                racesAll, byRivalAll);
  }
  SetMessageBoxHandler(nullptr);
  return 0;
}
