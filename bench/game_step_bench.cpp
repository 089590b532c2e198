// The game step as the game runs it, on each shipped arena: a DeathMatch
// hosted on 127.0.0.1 with seven computer drivers and the host's own player
// (who keeps asking to be put back into the arena whenever it dies), the
// server and the host's client talking through the real network layer.
//
// Each iteration is one game step, in the order the game object's tick runs
// it: the server's step (its messages, the world, the trail passes, the
// player events and the queue sends; the network hook) and then the
// client's (its messages, the client world with models, trails and effects,
// the walls, the chase camera, the HUD; the state function). No frame is
// drawn. Counters: server_us and client_us, the wall-clock time of each
// half; server_cpu_us and client_cpu_us, the game thread's CPU time in each
// (steadier when the machine is busy); the longest of each half
// (server_max_us, client_max_us). Compare server_us with WorldStep (bench/world_step_bench.cpp), the
// server world alone.
//
// The drivers race ten seconds before the timing starts, so their trails and
// the arena's walls are full. Between steps the loopback traffic is given a
// moment to land, outside the timing.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Engine/graphics/Graphics.h"
#include "Engine/util/Timer.h"
#include "Game/app/MenuHooks.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/client/GameClient.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/PartsData.h"
#include "Game/server/GameServer.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Network/MasterServer.h"
#include "Network/Network.h"
#include "Platform/clock.h"
#include "Platform/messagebox.h"

namespace {

// The host's keys: the boost, which also asks to be put back after a death.
class BoostKey : public CvehicleInput {
 public:
  u32 CheckState(i32 code) override { return code == 200 ? 2 : 0; }
  u32 CheckLeft() override { return 0; }
  u32 CheckRight() override { return 0; }
  u8 GetTextEntry() override { return 0; }
  void SetTextEntry(u8) override {}
  void PopCharEvent(char text[32]) override { std::strcpy(text, "EMPTY"); }
};

i32 DeathMatchMode() { return kModeDeathMatch; }
int Idle() { return 1; }

using Clock = std::chrono::steady_clock;

f64 Micros(Clock::duration d) { return std::chrono::duration<f64, std::micro>(d).count(); }

// CPU time of this thread (the kernel's work for its system calls included).
f64 ThreadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<f64>(t.tv_sec) * 1e6 + static_cast<f64>(t.tv_nsec) / 1e3;
}

void GameStep(benchmark::State &state) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(BRIND_RUN_DIR);
  std::string error;
  SetMessageBoxHandler([&error](const char *caption, const char *text, MessageBoxKind) {
    if (error.empty()) error = std::string(caption) + ": " + text;
    return MessageBoxAnswer::Ok;
  });
  SetMasterServer("127.0.0.1", 9);  // nothing listens there: no real master server is told
  {
    CpartsData parts;
    CcharacterList characters;
    ClevelList levels;
    Cgraphics graphics(GfxBackend::Headless);
    BoostKey keys;
    const size_t level = static_cast<size_t>(state.range(0));
    bool ready = graphics.Init(0) == 1 &&
                 graphics.GetTextures().LoadTextureList("InterfaceTextures\\InterfaceTextureList.txt", 1) &&
                 level < levels.levels.size();
    auto game = std::make_unique<Cgame>(&graphics, Idle);
    SetGame(game.get());
    SetPlayerObjectLists(&graphics.GetObjects());
    GetClientWorld().SetBatches(&graphics.GetBatches());
    GetServerWorld().SetBatches(&graphics.GetBatches());
    SetVehicleInput(&keys);
    SetMenuHooks({.gameMode = DeathMatchMode});
    char networkError[kNetErrorTextSize] = {};
    ready = ready && InitializeNetwork(networkError);

    GameSetup *setup = GetGameSetup();
    *setup = GameSetup{};
    setup->port = FindFreeLoopbackPortPair();
    std::strcpy(setup->host, "127.0.0.1");
    if (ready) std::memcpy(setup->levelName, levels.levels[level].name, sizeof(setup->levelName));
    std::strcpy(setup->serverName, "Bench");
    setup->playerLimit = 8;
    setup->driverCount = 7;
    setup->roundTime = 100000;  // a round that outlasts the bench
    SetDeathMatchScope(ServerScope::Loopback);
    game->SetStateFunction(StartHostGame);

    u32 clock = 100000, phase = 0;
    SetManualClock(clock);
    auto advance = [&] {
      static const u32 kSteps[3] = {16, 17, 17};
      clock += kSteps[phase++ % 3];
      SetManualClock(clock);
    };
    auto settle = [] { std::this_thread::sleep_for(std::chrono::microseconds(300)); };
    // Hosting, joining, the drivers topping up the arena, then ten seconds of racing.
    for (u32 k = 0; ready && k < 600 + 600; ++k) {
      advance();
      game->Tick();
      settle();
    }
    Cworld &server = GetServerWorld();
    if (!ready || setup->port <= 0 || game->GetNetworkHook() != ServerTick || server.GetPlayerCount() != 8) {
      state.SkipWithError(("the DeathMatch did not start. " + error).c_str());
    } else {
      state.SetLabel(levels.levels[level].name);
      f64 serverUs = 0, clientUs = 0, serverMax = 0, clientMax = 0, serverCpu = 0, clientCpu = 0;
      for (auto _ : state) {
        // The step as Cgame::Tick runs it: the hook, then the state function.
        advance();
        UpdateSystemTime();
        IncrementFrameCount();
        const f64 c0 = ThreadCpuUs();
        const Clock::time_point t0 = Clock::now();
        if (game->IsHookEnabled() && game->GetNetworkHook()) game->GetNetworkHook()();
        const Clock::time_point t1 = Clock::now();
        const f64 c1 = ThreadCpuUs();
        game->GetStateFunction()();
        SendClientQueue();
        const Clock::time_point t2 = Clock::now();
        serverCpu += c1 - c0;
        clientCpu += ThreadCpuUs() - c1;
        serverUs += Micros(t1 - t0);
        clientUs += Micros(t2 - t1);
        serverMax = std::max(serverMax, Micros(t1 - t0));
        clientMax = std::max(clientMax, Micros(t2 - t1));
        state.SetIterationTime(std::chrono::duration<f64>(t2 - t0).count());
        settle();
      }
      const f64 n = static_cast<f64>(state.iterations());
      state.counters["server_us"] = serverUs / n;
      state.counters["client_us"] = clientUs / n;
      state.counters["server_cpu_us"] = serverCpu / n;
      state.counters["client_cpu_us"] = clientCpu / n;
      state.counters["server_max_us"] = serverMax;
      state.counters["client_max_us"] = clientMax;
      state.counters["players"] = static_cast<f64>(server.GetPlayerCount());
    }
    EndRound(&GetClientWorld(), nullptr, 0);
    ShutdownNetwork();
    GetClientWorld().Empty();
    GetServerWorld().Empty();
    SetMenuHooks({});
    SetVehicleInput(nullptr);
    SetPlayerObjectLists(nullptr);
    SetGame(nullptr);
  }
  SetDeathMatchScope(ServerScope::AllInterfaces);
  SetMasterServer(nullptr, 0);
  ReleaseManualClock();
  SetMessageBoxHandler(nullptr);
  std::filesystem::current_path(previous);
}

BENCHMARK(GameStep)->DenseRange(0, 3)->Iterations(1800)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
