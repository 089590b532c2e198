#include "Game/app/GameStart.h"

#include <cstring>
#include <strings.h>

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Game/app/MenuHooks.h"
#include "Game/client/GameClient.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/LevelLoader.h"
#include "Game/hud/Hud.h"
#include "Game/hud/MessageList.h"
#include "Game/server/GameServer.h"
#include "Game/world/Collisions.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Network/MasterServer.h"
#include "Network/Network.h"
#include "Platform/messagebox.h"
#include "Platform/random.h"

namespace {

constexpr u32 kSurvivorShare = 500;
constexpr u32 kPlacePoints[3] = {2000, 1000, 500};

int Idle() { return 1; }

int StartNetwork() {
  char text[kNetErrorTextSize] = {};
  if (InitializeNetwork(text)) return 1;
  return AbandonGameStart(text);
}

// The level whose name matches the set-up's in any letter case, else the
// first; null when the list is empty.
const LevelInfo *ChooseLevel() {
  const ClevelList *levels = GetLevels();
  if (!levels || levels->levels.empty()) return nullptr;
  for (const LevelInfo &level : levels->levels) {
    if (strcasecmp(level.name, GetGameSetup()->levelName) == 0) return &level;
  }
  return &levels->levels[0];
}

int LoadServerLevel(const LevelInfo *level) {
  Cworld &server = GetServerWorld();
  server.SetFlags(Cworld::kServerWorld);
  if (level && LoadLevel(&server, level->data)) return 1;
  return AbandonGameStart("Game cannot load level..");
}

void InstallGame(NetworkHook hook = StartServer) {
  Cgame *game = GetGame();
  if (!game) return;
  game->SetHookEnabled(1);
  game->SetNetworkHook(hook);
  game->SetStateFunction(ClientConnect);
}

void PayCircuitPoints(i32 characterIndex, u32 points) {
  AddCircuitScore(GetCircuitStandings(), characterIndex, points);
}

int AddDrivers() {
  if (GetGameSetup()->driverCount < 0 ||
      !InitRandPlayers(GetServerWorld(), static_cast<u32>(GetGameSetup()->driverCount))) {
    return AbandonGameStart("Failure to InitRandPlayers()");
  }
  SetRoundDeathCounter(&GetCircuitStandings()->deathsThisRound, PayCircuitPoints);
  return 1;
}

// The end-of-race points of a circuit: every survivor of the first half of
// the survivors gets a share, and the first three a place.
void PayRaceEnd() {
  const Cworld &server = GetServerWorld();
  i32 alive[Cworld::kMaxPlayers];
  u32 count = 0;
  for (const Cvehicle *v : server.players) {
    if (count < Cworld::kMaxPlayers && v->HasState(Cvehicle::kAlive)) alive[count++] = static_cast<i32>(v->characterIndex);
  }
  CircuitStandings *standings = GetCircuitStandings();
  for (u32 i = 0; i < count / 2; ++i) AddCircuitScore(standings, alive[i], kSurvivorShare);
  for (u32 i = 0; i < 3 && i < count; ++i) AddCircuitScore(standings, alive[i], kPlacePoints[i]);
}

void ReleaseWorldDrawing(Cworld &world) {
  CprimitiveBatches *batches = world.GetBatches();
  if (batches) {
    if (world.quadGroup != -1) batches->DeleteQuadGroup(world.quadGroup);
    if (world.lineGroup != -1) batches->DeleteLineGroup(world.lineGroup);
    world.pools.ReleaseResource();
  }
  world.quadGroup = -1;
  world.lineGroup = -1;
}

void CloseTextEntry() {
  if (GetInput()) GetInput()->SetTextEntry(0);
}

}  // namespace

int AbandonGameStart(const char *text) {
  if (text) ShowMessageBox(text, "ERROR");
  Cgame *game = GetGame();
  // No match was played and no circuit race was run: with the server world
  // empty, EndRound reports and pays nothing and takes down only what the
  // start had set up (it switches the network hook off itself).
  RemoveAllPlayers(GetServerWorld());
  EndRound(&GetClientWorld(), GetHudBlock(), 0);
  if (game) game->SetStateFunction(GetMenuHooks().failedStartReturn ? GetMenuHooks().failedStartReturn : Idle);
  return 0;
}

int StartLocalGame() {
  if (!StartNetwork()) return 0;
  if (!LoadServerLevel(ChooseLevel())) return 0;
  InstallGame();
  RemoveAllPlayers(GetServerWorld());
  InitCircuit(GetCircuitStandings(), 0);
  return AddDrivers();
}

int StartHostGame() {
  if (!StartNetwork()) return 0;
  // The server listens before the arena loads: joiners coming back for the
  // next round get in at once and wait there, kept alive by the transport,
  // however long a busy machine takes over the load. What they send waits
  // in the queue until the server's first step, after the load.
  if (!StartServer()) return 0;
  const NetworkHook started = GetGame() ? GetGame()->GetNetworkHook() : nullptr;
  if (!LoadServerLevel(ChooseLevel())) return 0;
  InstallGame(started ? started : StartServer);
  RemoveAllPlayers(GetServerWorld());
  return 1;
}

int JoinGame() {
  if (!StartNetwork()) return 0;
  if (GetGame()) GetGame()->SetStateFunction(ClientConnect);
  return 1;
}

int RejoinNextRound() {
  ExpectNextRoundServer();
  return JoinGame();
}

int StartNextCircuitRound(CircuitStandings *standings) {
  if (!standings) return 0;
  standings->currentRound += 1;
  if (standings->currentRound > standings->roundCount) return 0;
  if (!StartNetwork()) return 0;
  const ClevelList *levels = GetLevels();
  const LevelInfo *level = nullptr;
  if (levels && !levels->levels.empty()) {
    level = &levels->levels[(standings->currentRound - 1) % levels->levels.size()];
    std::memcpy(GetGameSetup()->levelName, level->name, sizeof(GetGameSetup()->levelName));
  }
  if (!LoadServerLevel(level)) return 0;
  InstallGame();
  RemoveAllPlayers(GetServerWorld());
  standings->deathsThisRound = 0;
  SetSpawnCounter(0);
  return AddDrivers();
}

int InitCircuit(CircuitStandings *standings, u32 roundCount) {
  standings->roundCount = roundCount;
  standings->currentRound = 0;
  standings->slots[0] = CircuitSlot{GetGameSetup()->localCharacter, 0};
  const CcharacterList *characters = GetCharacters();
  const i32 count = characters ? static_cast<i32>(characters->characters.size()) : 0;
  // Seven others and the local player need eight distinct characters; with
  // fewer the draw could never end, so the slots left keep no one (-1).
  i32 filled = 1;
  if (count >= 8) {
    while (filled < 8) {
      const i32 r = GameRand() % count;
      bool taken = false;
      for (i32 k = 0; k < filled; ++k) taken = taken || standings->slots[k].characterIndex == r;
      if (taken) continue;
      standings->slots[filled++] = CircuitSlot{r, 0};
    }
  }
  for (; filled < 8; ++filled) standings->slots[filled] = CircuitSlot{-1, 0};
  return 1;
}

void AddCircuitScore(CircuitStandings *standings, i32 characterIndex, u32 points) {
  for (CircuitSlot &slot : standings->slots) {
    if (slot.characterIndex == characterIndex) {
      slot.score += points;
      return;
    }
  }
}

i32 ReportMatchResults() {
  const Cworld &server = GetServerWorld();
  if (server.GetPlayerCount() == 0) return -1;
  u32 best = 0;
  bool tie = false;
  for (u32 i = 1; i < server.GetPlayerCount(); ++i) {
    const ScoreTriple &s = server.scores[i];
    const ScoreTriple &b = server.scores[best];
    if (s.kills > b.kills || (s.kills == b.kills && s.deaths < b.deaths)) {
      best = i;
      tie = false;
    } else if (s.kills == b.kills && s.deaths == b.deaths) {
      tie = true;
    }
  }
  const i32 winner = (tie || server.scores[best].kills < 1) ? -1 : static_cast<i32>(best);
  // Only custom characters driven by other machines have records of their
  // own on the master server.
  for (u32 i = 0; i < server.GetPlayerCount(); ++i) {
    const Cvehicle *v = server.GetPlayer(i);
    if (!v->HasState(Cvehicle::kNetworkDriven) || v->entry.characterIndex != 255) continue;
    SendPlayerUpdate(v->entry.name, static_cast<i32>(server.scores[i].kills), static_cast<i32>(server.scores[i].deaths),
                     winner == static_cast<i32>(i) ? 1 : 0);
  }
  return winner;
}

void EndRound(Cworld *clientWorld, HudBlock *, u32 nextRound) {
  Cgame *game = GetGame();
  Cgraphics *graphics = game ? game->GetGraphics() : nullptr;
  const i32 mode = CurrentGameMode();
  if (graphics) {
    graphics->GetCamera(1)->Enable(0);
    graphics->GetCamera(2)->Enable(0);
  }
  if (IsDeathMatchMode(mode)) ReportMatchResults();
  ClearMessageLines();
  if (mode == kModeCircuit) PayRaceEnd();

  // The vehicles go before the object lists are cleared: their models live
  // in list 0, and a vehicle must not outlive its model's removal.
  if (clientWorld) RemoveAllPlayers(*clientWorld);
  RemoveAllPlayers(GetServerWorld());
  if (graphics) {
    graphics->ClearBackdrop();
    graphics->Get2dLayers().Clear(1);
    graphics->GetObjects().Clear3dObjectList(0);
    graphics->GetObjects().Clear3dObjectList(1);
  }
  // Every HUD element was in layer 1: the block and the scoreboard must not
  // point at them any longer.
  ResetHudBlock();
  if (clientWorld) ReleaseWorldDrawing(*clientWorld);
  ResetClientState();

  ShutdownClient();
  // Whatever the menus have made of the game mode by now (leaving a race
  // resets it first): only a server on the list is withdrawn, so a joiner's
  // or a local game's end sends nothing.
  RemoveServer();
  ShutdownServer();
  SetVehicleMessageSender(nullptr);
  SetRoundDeathCounter(nullptr, nullptr);

  if (game) {
    if (IsLocalGameMode(mode)) {
      CloseTextEntry();
      game->SetStateFunction(GetMenuHooks().returnToMenus ? GetMenuHooks().returnToMenus : Idle);
    } else if (IsDeathMatchMode(mode) && nextRound) {
      if (game->IsHookEnabled()) {
        game->SetStateFunction(StartHostGame);
      } else {
        CloseTextEntry();
        game->SetStateFunction(RejoinNextRound);
      }
    }
    game->SetNetworkHook(nullptr);
    game->SetHookEnabled(0);
  }
  while (GetAiCounter() > 0) DecrementAiCounter();
}
