// A headless race in the server world: the game object with a graphics
// system on the headless back end, the level loaded as the game loads it,
// eight computer drivers, and the server's game step.
//
// The caller changes into the run folder first (the game reads its files
// from there), builds the catalogues, and keeps one Race at a time: the
// server world is the one the computer drivers look around in.
#pragma once
#include <memory>
#include <vector>

#include "Engine/graphics/Graphics.h"
#include "Engine/util/Timer.h"
#include "Game/app/MenuHooks.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/LevelLoader.h"
#include "Game/data/PartsData.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Platform/random.h"

namespace fixture {

inline i32 InstantAction() { return kModeInstantAction; }
inline int Idle() { return 1; }

class Race {
 public:
  Race() {
    ready = graphics.Init(0) == 1;
    game = std::make_unique<Cgame>(&graphics, Idle);
    SetGame(game.get());
    SetPlayerObjectLists(&graphics.GetObjects());
    SetMenuHooks({.gameMode = InstantAction});
  }
  ~Race() {
    Clear();
    SetPlayerObjectLists(nullptr);
    SetMenuHooks({});
    SetGame(nullptr);
  }

  // The server world as the host runs it.
  Cworld &World() { return GetServerWorld(); }

  // Loads the level's data file into an empty server world. 1 on success.
  int Load(const char *data) {
    Clear();
    World().SetFlags(Cworld::kServerWorld);
    World().SetBatches(&graphics.GetBatches());
    return ready && LoadLevel(&World(), data);
  }

  // Eight drivers: the seven circuit opponents from the spawn rotation, and
  // after a second of racing one more, as the DeathMatch top-up adds it, at
  // the spawn point farthest from the others (at the start they all still
  // stand on spawn points, and the farthest may well be taken). Nobody drives
  // locally, so every built-in character is on offer.
  int Start(u32 seed, i32 roundSeconds) {
    GameSrand(seed);
    ResetFrameCount();
    GameSetup *setup = GetGameSetup();
    *setup = GameSetup{};
    setup->roundTime = roundSeconds;
    setup->localCharacter = -1;
    CircuitStandings *standings = GetCircuitStandings();
    *standings = CircuitStandings{};
    for (i32 k = 0; k < 8; ++k) standings->slots[k].characterIndex = k;
    SetSpawnCounter(0);
    while (GetAiCounter() > 0) DecrementAiCounter();
    World().tick = 0;
    if (!InitRandPlayers(World(), 7)) return 0;
    // The seven took ids 8 to 14; the counter goes on from there.
    for (u32 k = 0; k < 7; ++k) IncrementAiCounter();
    for (u32 step = 0; step < 60; ++step) Step();
    const i32 id = AddAIPlayer();
    return id >= 0 && PlaceAtSpawn(World(), static_cast<u32>(id));
  }

  // One server game step, as the game server runs it.
  void Step() {
    IncrementFrameCount();
    ++World().tick;
    World().Update();
    World().UpdateWalls();
    World().UpdateTrailSegments();
  }

  u32 Alive() {
    u32 alive = 0;
    for (Cvehicle *v : World().players) alive += v->HasState(Cvehicle::kDead) ? 0 : 1;
    return alive;
  }

  // The server's round end: the time is up and at most one is left alive.
  bool RoundOver() {
    const u64 limit = static_cast<u64>(GetGameSetup()->roundTime) * 60u;
    return World().tick >= limit && Alive() <= 1;
  }

  void Clear() {
    RemoveAllPlayers(World());
    World().Empty();
    World().flags = 0;
    World().tick = 0;
  }

  Cgraphics graphics{GfxBackend::Headless};
  std::unique_ptr<Cgame> game;
  bool ready = false;
};

}  // namespace fixture
