// A headless race in the server world: the game object with a graphics
// system on the headless back end, the level loaded as the game loads it,
// the vehicles placed as the game places them, and the server's game step.
//
// The caller changes into the run folder first (the game reads its files
// from there), builds the catalogues, and keeps one Race at a time: the
// server world is the one the computer drivers look around in.
#pragma once
#include <cstring>
#include <memory>
#include <vector>

#include "Engine/graphics/Graphics.h"
#include "Engine/util/Timer.h"
#include "Game/app/MenuHooks.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/LevelLoader.h"
#include "Game/data/PartsData.h"
#include "Game/net/Protocol.h"
#include "Game/server/GameServer.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Network/Network.h"
#include "Platform/random.h"

namespace fixture {

inline i32 InstantAction() { return kModeInstantAction; }
inline int Idle() { return 1; }

// An Instant Action race as the course selection starts one. The spawn
// rotation goes on from race to race (Try again, another arena, another
// number of drivers), so the player can get any spawn, with the drivers on
// the ones before it in the rotation.
struct LocalRace {
  u32 seed = 1;
  u32 drivers = 7;      // the course selection's slider: 1 to 7
  u32 playerSpawn = 7;  // the spawn the rotation gives the player
  bool player = true;   // the player joins; without one, only the drivers race
  i32 character = -1;   // the player's character; -1: one of the eight at random
  i32 roundSeconds = 45;
};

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
    Begin(seed, roundSeconds)->localCharacter = -1;
    CircuitStandings *standings = GetCircuitStandings();
    *standings = CircuitStandings{};
    for (i32 k = 0; k < 8; ++k) standings->slots[k].characterIndex = k;
    SetSpawnCounter(0);
    if (!InitRandPlayers(World(), 7)) return 0;
    // The seven took ids 8 to 14; the counter goes on from there.
    for (u32 k = 0; k < 7; ++k) IncrementAiCounter();
    for (u32 step = 0; step < 60; ++step) Step();
    const i32 id = AddAIPlayer();
    return id >= 0 && PlaceAtSpawn(World(), static_cast<u32>(id));
  }

  // The race `how` on the loaded level, set up as the game sets it up: in
  // Instant Action mode (the menus chose it before the start), the seven
  // opponents drawn for the player's character, the computer drivers made
  // by InitRandPlayers on the spawns before `playerSpawn` in the rotation,
  // then the player (slot 0) joined as the server joins its client. It
  // stands there, driven by nobody: the server moves it straight on as it
  // moves a player whose state has not come, which is what a player who
  // does not steer sends. The world's clock starts as at the first "ready".
  // 1 on success.
  int StartLocal(const LocalRace &how) {
    SetMenuHooks({.gameMode = InstantAction});
    GameSetup *setup = Begin(how.seed, how.roundSeconds);
    // Drawn even when the character is given, so the race's other random
    // numbers stay as they were.
    const i32 drawn = static_cast<i32>(GameRand() % 8);
    setup->localCharacter = how.character >= 0 ? how.character : drawn;
    setup->driverCount = static_cast<i32>(how.drivers);
    setup->playerLimit = 1;
    InitCircuit(GetCircuitStandings(), 0);
    const u32 spawns = static_cast<u32>(World().spawnPoints.size());
    if (spawns == 0) return 0;
    SetSpawnCounter((how.playerSpawn % spawns + spawns * Cworld::kMaxPlayers - how.drivers) % spawns);
    if (!InitRandPlayers(World(), how.drivers)) return 0;
    if (!how.player) return 1;
    PlayerEntry entry;
    std::memset(&entry, 0, sizeof(entry));
    entry.playerId = kLocalPlayerId;
    entry.characterIndex = static_cast<u8>(setup->localCharacter);
    ServerJoin(entry);
    // What the join would tell the clients: there are none.
    SendServerQueue();
    return Player() != nullptr;
  }

  // The local player's vehicle in the server world; null without one.
  Cvehicle *Player() {
    const i32 slot = FindPlayerIndex(World(), kLocalPlayerId);
    return slot < 0 ? nullptr : World().GetPlayer(static_cast<u32>(slot));
  }

  // What the client sends when its driver's keys change: the player's state
  // with `events`, taken by the server as it takes it from the player's
  // connection. Until the next one the server drives the player on them.
  void SendPlayerEvents(u32 events) {
    PlayerState state;
    WritePlayerState(*Player(), &state);
    state.events = static_cast<u8>(events);
    u8 slot[kPlayerStateSlot];
    EncodePlayerState(state, slot);
    ServerDispatch(NetMessage{kMsgPlayerState, static_cast<i32>(kPlayerStateSlot), slot, 1u << kLocalPlayerId});
    SendServerQueue();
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

  static constexpr u32 kLocalPlayerId = 0;  // the only client of a local game
  Cgraphics graphics{GfxBackend::Headless};
  std::unique_ptr<Cgame> game;
  bool ready = false;

 private:
  // A fresh round: the random numbers from `seed`, the frame and world
  // clocks at 0, no vehicles and no computer driver ids handed out, and a
  // set-up holding only the round time.
  GameSetup *Begin(u32 seed, i32 roundSeconds) {
    GameSrand(seed);
    ResetFrameCount();
    GameSetup *setup = GetGameSetup();
    *setup = GameSetup{};
    setup->roundTime = roundSeconds;
    RemoveAllPlayers(World());
    while (GetAiCounter() > 0) DecrementAiCounter();
    World().tick = 0;
    return setup;
  }
};

}  // namespace fixture
