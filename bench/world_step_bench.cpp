// One server-world step with eight computer drivers on a shipped arena:
// every driver's look-around, motion, trail, collisions, the wall pass and
// the sudden-death check. The budget of a whole game step is 16.7 ms.
//
// The round has no time limit, and whoever dies is put back at a spawn point
// (outside the timing), so the arena always holds eight drivers and the walls
// they keep laying. The drivers race ten seconds before the timing starts, so
// their trails and the arena's walls are full.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "Platform/messagebox.h"
#include "unit/support/race_fixture.h"

namespace {

void WorldStep(benchmark::State &state) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(BRIND_RUN_DIR);
  SetMessageBoxHandler([&state](const char *caption, const char *text, MessageBoxKind) {
    state.SkipWithError((std::string(caption) + ": " + text).c_str());
    return MessageBoxAnswer::Ok;
  });
  {
    CpartsData parts;
    CcharacterList characters;
    ClevelList levels;
    const size_t level = static_cast<size_t>(state.range(0));
    fixture::Race race;
    if (level >= levels.levels.size() || !race.Load(levels.levels[level].data) || !race.Start(1234, 0) ||
        race.World().GetPlayerCount() != 8) {
      state.SkipWithError("the race could not start");
    } else {
      state.SetLabel(levels.levels[level].name);
      Cworld &world = race.World();
      auto respawn = [&world] {
        for (Cvehicle *v : world.players) {
          if (v->HasState(Cvehicle::kDead)) PlaceAtSpawn(world, v->playerId);
        }
      };
      for (u32 step = 0; step < 600; ++step) {
        race.Step();
        respawn();
      }
      u64 walls = 0, respawns = 0;
      for (auto _ : state) {
        race.Step();
        if (race.Alive() < 8) {
          state.PauseTiming();
          respawn();
          ++respawns;
          state.ResumeTiming();
        }
        walls += world.pools.GetLiveWallCount();
      }
      state.counters["walls"] = benchmark::Counter(static_cast<f64>(walls), benchmark::Counter::kAvgIterations);
      state.counters["respawns"] = static_cast<f64>(respawns);
    }
  }
  SetMessageBoxHandler(nullptr);
  std::filesystem::current_path(previous);
}

BENCHMARK(WorldStep)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
