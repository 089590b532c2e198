// Frames of the real renderer on the OpenGL back end, in the window the game
// opens (graphics.cfg of the run folder: 800 x 600), uncapped. Needs an X
// display (bench/run_benches.sh starts a virtual one).
//
//  - Menu/main and Menu/character: the main menu as it stands after start-up
//    and the character selection reached by its button, each iteration one
//    pass of the game's own tick with the clock a step on, so one game step
//    (the menus' animation) and one frame;
//  - Race: an Instant Action race started as the menus start it and run for
//    some seconds on the game's tick (eight drivers laying trails), then
//    held still: each iteration draws that same frame again.
//
// Counters per frame: cpu_ms, the CPU time of the whole process (the
// software driver's rasteriser threads included); main_ms, the game thread's
// alone; gl_calls, the calls into OpenGL; draws, the device's draw calls.
// The benchmark's time is the wall-clock time of a frame.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/sound/LoadSounds.h"
#include "Engine/sound/Sound.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/CourseSelect.h"
#include "FrontEnd/MainMenu.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "Game/app/Game.h"
#include "Game/app/GameWiring.h"
#include "Game/app/GameSetup.h"
#include "Game/client/GameClient.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"
#include "Game/server/GameServer.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Network/Network.h"
#include "Platform/clock.h"
#include "Platform/messagebox.h"

namespace {

// Keys the bench holds: Space skips the race's introduction.
class BenchKeys : public CvehicleInput {
 public:
  u32 CheckState(i32 code) override { return code == spaceHeld ? 2 : 0; }
  u32 CheckLeft() override { return 0; }
  u32 CheckRight() override { return 0; }
  u8 GetTextEntry() override { return 0; }
  void SetTextEntry(u8) override {}
  void PopCharEvent(char text[32]) override { std::strcpy(text, "EMPTY"); }
  i32 spaceHeld = 57;
};

f64 CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<f64>(t.tv_sec) * 1e3 + static_cast<f64>(t.tv_nsec) / 1e6;
}

// The game as main builds it, kept for the whole run (the benchmarks run one
// after the other on it: the menus first, then the race).
class Session {
 public:
  Session() {
    std::filesystem::current_path(BRIND_RUN_DIR);
    setenv("ALSOFT_DRIVERS", "null", 0);
    SetMessageBoxHandler([this](const char *caption, const char *text, MessageBoxKind) {
      if (error.empty()) error = std::string(caption) + ": " + text;
      return MessageBoxAnswer::Ok;
    });
    parts = std::make_unique<CpartsData>();
    characters = std::make_unique<CcharacterList>();
    savedGames = std::make_unique<CsavedGames>();
    levels = std::make_unique<ClevelList>();
    input = std::make_unique<Cinput>();
    SetInput(input.get());
    graphics = std::make_unique<Cgraphics>(GfxBackend::OpenGL);
    if (!graphics->Init(0)) {
      error = "no OpenGL window (is DISPLAY set?)";
      return;
    }
    game = std::make_unique<Cgame>(graphics.get(), MenuFrame);
    WireGame(*game, *graphics, &keys, FrontEndHooks());
    sound = std::make_unique<Csound>(44100);
    SetSound(sound.get());
    graphics->GetTextures().LoadTextureList("InterfaceTextures\\InterfaceTextureList.txt", 1);
    graphics->GetTextures().LoadTextureList("MenuTextures\\MenuTextureList.txt", 0);
    LoadSounds();
    char networkError[kNetErrorTextSize] = {};
    InitializeNetwork(networkError);
    graphics->CreateCursor(0.05f, 0.05f, "cursor.png");
    if (!InitMenus()) error = "the menus did not load";
    clock = 100000;
    SetManualClock(clock);
    game->ResyncTimers();
  }

  // Taken down as main does: the network's threads first, the worlds'
  // trails and models while the graphics system is still there.
  ~Session() {
    UnwireGame();
    SetSound(nullptr);
    sound.reset();
    game.reset();
    graphics.reset();
    SetInput(nullptr);
    SetMessageBoxHandler(nullptr);
    ReleaseManualClock();
  }

  bool Ready() const { return error.empty(); }

  // One pass of the main loop with the clock a game step on: 16, 17, 17 ms.
  void Step() {
    static const u32 kSteps[3] = {16, 17, 17};
    clock += kSteps[phase++ % 3];
    SetManualClock(clock);
    game->Tick();
  }

  // An Instant Action race as the menus start it, run until the race proper
  // has gone on for `seconds`; false when it never got there.
  bool StartRace(u32 seconds) {
    OnInstantActionClick(nullptr, MenuEventArg{});
    OnSelectChar(nullptr, MenuEventArg{});
    OnSelectCourseClick(nullptr, MenuEventArg{});
    // Connecting, the level, the intro (skipped), the countdown.
    for (u32 k = 0; k < 1200 && game->GetStateFunction() != ClientGameFrame; ++k) Catch();
    if (game->GetStateFunction() != ClientGameFrame) return false;
    keys.spaceHeld = -1;
    for (u32 k = 0; k < seconds * 60 && game->GetStateFunction() == ClientGameFrame; ++k) Catch();
    return game->GetStateFunction() == ClientGameFrame;
  }

  Cgraphics &Graphics() { return *graphics; }
  std::string error;

 private:
  // A step with a moment for the loopback traffic of the local game to land.
  void Catch() {
    Step();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }

  std::unique_ptr<CpartsData> parts;
  std::unique_ptr<CcharacterList> characters;
  std::unique_ptr<CsavedGames> savedGames;
  std::unique_ptr<ClevelList> levels;
  std::unique_ptr<Cinput> input;
  std::unique_ptr<Cgraphics> graphics;
  std::unique_ptr<Cgame> game;
  std::unique_ptr<Csound> sound;
  BenchKeys keys;
  u32 clock = 0;
  u32 phase = 0;
};

// Built by the first benchmark, taken down at exit before the sound and
// network modules' own statics.
Session &TheSession() {
  static Session session;
  return session;
}

// Runs `frame` once per iteration and reports the per-frame counters.
template <typename Frame>
void MeasureFrames(benchmark::State &state, Session &s, Frame frame) {
  GfxDevice *device = s.Graphics().GetDevice();
  for (int k = 0; k < 30; ++k) frame();  // shader variants compiled, caches warm
  device->ResetStats();
  const f64 process0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID), main0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
  for (auto _ : state) frame();
  const f64 n = static_cast<f64>(state.iterations());
  const GfxStats &stats = device->GetStats();
  state.counters["cpu_ms"] = (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0) / n;
  state.counters["main_ms"] = (CpuMs(CLOCK_THREAD_CPUTIME_ID) - main0) / n;
  state.counters["gl_calls"] = static_cast<f64>(stats.apiCalls) / n;
  state.counters["draws"] = static_cast<f64>(stats.drawCalls) / n;
}

void MenuMain(benchmark::State &state) {
  Session &s = TheSession();
  if (!s.Ready()) return state.SkipWithError(s.error.c_str());
  MeasureFrames(state, s, [&s] { s.Step(); });
}

void MenuCharacter(benchmark::State &state) {
  Session &s = TheSession();
  if (!s.Ready()) return state.SkipWithError(s.error.c_str());
  OnInstantActionClick(nullptr, MenuEventArg{});
  MeasureFrames(state, s, [&s] { s.Step(); });
}

void Race(benchmark::State &state) {
  Session &s = TheSession();
  if (!s.Ready()) return state.SkipWithError(s.error.c_str());
  if (!s.StartRace(4)) return state.SkipWithError(("the race did not start. " + s.error).c_str());
  Cgraphics &g = s.Graphics();
  MeasureFrames(state, s, [&g] { g.RenderFrame(); });
}

BENCHMARK(MenuMain)->Name("Frame/menu_main")->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MenuCharacter)->Name("Frame/menu_character")->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Race)->Name("Frame/race")->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
