// The game as main builds it, on the headless graphics back end: the
// catalogues, levels and interface pictures read from the run folder, and
// the game wired as main wires it, with a vehicle input that the test
// controls and menus that are only the game mode the test sets. The clock is
// the settable one; Step runs one pass of the main loop.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "Engine/graphics/Graphics.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/app/GameWiring.h"
#include "Game/client/GameClient.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/PartsData.h"
#include "Game/hud/Hud.h"
#include "Game/hud/MessageList.h"
#include "Game/server/GameServer.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Network/Network.h"
#include "Platform/clock.h"
#include "unit/support/content_fixture.h"

namespace fixture {

// Keys as the test presses them: a code listed in `pressed` reads as
// pressed this step, one in `released` as let go this step, every other code
// as up.
class TestKeys : public CvehicleInput {
 public:
  u32 CheckState(i32 code) override {
    for (i32 c : pressed)
      if (c == code) return 2;
    for (i32 c : released)
      if (c == code) return 3;
    return 0;
  }
  u32 CheckLeft() override { return 0; }
  u32 CheckRight() override { return 0; }
  u8 GetTextEntry() override { return textEntry; }
  void SetTextEntry(u8 on) override { textEntry = on; }
  void PopCharEvent(char text[32]) override { std::strcpy(text, "EMPTY"); }
  i32 pressed[4] = {-1, -1, -1, -1};
  i32 released[2] = {-1, -1};
  u8 textEntry = 0;
};

inline i32 &TestGameMode() {
  static i32 mode = 0;
  return mode;
}
inline i32 ReadTestGameMode() { return TestGameMode(); }
inline int &MenusShown() {
  static int shown = 0;
  return shown;
}
inline int TestMenus() {
  ++MenusShown();
  return 1;
}
inline int TestIdle() { return 1; }

// What races leave behind cleared away: the network, both worlds' players
// and flags, the client's state, the feed lines, the HUD and the AI drivers.
inline void ClearRaces() {
  ShutdownNetwork();
  RemoveAllPlayers(GetClientWorld());
  RemoveAllPlayers(GetServerWorld());
  GetClientWorld().Empty();
  GetServerWorld().Empty();
  GetClientWorld().flags = GetServerWorld().flags = 0;
  ResetClientState();
  // The feed lines and HUD elements live in the graphics system's layer 1.
  ClearMessageLines();
  ResetHudBlock();
  while (GetAiCounter() > 0) DecrementAiCounter();
}

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(BRIND_RUN_DIR);
    // The game's timers start from the settable clock, not from whatever the
    // real one reads.
    clock = 1000;
    SetManualClock(clock);
    parts = std::make_unique<CpartsData>();
    characters = std::make_unique<CcharacterList>();
    levels = std::make_unique<ClevelList>();
    ready = graphics.Init(0) == 1;
    // The HUD's pictures, loaded as main loads them.
    ready = ready && graphics.GetTextures().LoadTextureList("InterfaceTextures\\InterfaceTextureList.txt", 1);
    game = std::make_unique<Cgame>(&graphics, TestIdle);
    MenuHooks hooks;
    hooks.gameMode = ReadTestGameMode;
    hooks.returnToMenus = TestMenus;
    WireGame(*game, graphics, &keys, hooks);
    MenusShown() = 0;
    *GetGameSetup() = GameSetup{};
    *GetCircuitStandings() = CircuitStandings{};
  }
  void TearDown() override {
    ClearRaces();
    GetClientWorld().tick = GetServerWorld().tick = 0;
    UnwireGame();
    SetDeathMatchScope(ServerScope::AllInterfaces);
    ReleaseManualClock();
    std::filesystem::current_path(previous);
  }

  // One pass of the main loop with the clock a step on, and a moment for
  // loopback traffic to land.
  void Step() {
    clock += 17;
    SetManualClock(clock);
    game->Tick();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }

  // Steps until `done`, at most `bound` steps: for what the game's own
  // steps decide.
  template <typename Done>
  bool StepUntil(Done done, u32 bound) {
    for (u32 k = 0; k < bound; ++k) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  // Steps until `done` or until the wall clock passes a generous deadline:
  // for what loopback threads must deliver, which a busy machine can hold
  // up for any number of steps.
  template <typename Done>
  bool StepUntilDelivered(Done done, std::chrono::seconds deadline = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return done();
      Step();
    }
    return true;
  }

  // A DeathMatch hosted on a free loopback port by StartHostGame: "Night
  // Drive" on Affine Space, four players at most, `drivers` computer drivers
  // (none unless asked) and rounds of `roundTime` seconds (a minute unless
  // asked). False when no port pair was free.
  bool StartLoopbackDeathMatch(i32 roundTime = 60, i32 drivers = 0) {
    fixture::TestGameMode() = kModeDeathMatch;
    GameSetup *setup = GetGameSetup();
    setup->port = FindFreeLoopbackPortPair();
    if (setup->port <= 0) return false;
    std::strcpy(setup->host, "127.0.0.1");
    std::strcpy(setup->levelName, "Affine Space");
    std::strcpy(setup->serverName, "Night Drive");
    setup->playerLimit = 4;
    setup->driverCount = drivers;
    setup->roundTime = roundTime;
    SetDeathMatchScope(ServerScope::Loopback);
    game->SetStateFunction(StartHostGame);
    return true;
  }

  std::filesystem::path previous;
  BoxRecorder boxes;
  std::unique_ptr<CpartsData> parts;
  std::unique_ptr<CcharacterList> characters;
  std::unique_ptr<ClevelList> levels;
  Cgraphics graphics{GfxBackend::Headless};
  std::unique_ptr<Cgame> game;
  TestKeys keys;
  bool ready = false;
  u32 clock = 0;
};

}  // namespace fixture
