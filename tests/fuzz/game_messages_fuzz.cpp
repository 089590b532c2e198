// libFuzzer target for the game's messages: every reader of the protocol, on
// the server's side and the client's, through the real dispatch, and the
// game steps of both worlds in between.
//
// Each input starts from a game in progress: the server world with the level
// loaded, the host (slot 0), a second human player (slot 1) and a computer
// driver; the client joined as slot 0 through a real slot frame (1004), the
// server's roster (201) and snapshot (202). Then the input's records:
//   u8 route   bit 7: to the client (ClientIncoming, PumpClientMessages),
//              else to the server (ServerDispatch) as sent by slot bits 0-2,
//              with bit 3 a second slot at the same address; bit 6: a game
//              step instead of a message (the byte after it picks the key
//              the local driver holds)
//   u8 type    an index into the game's message types; past their end a raw
//              u32 type follows
//   u16 length (little-endian), then that many payload bytes, cut to what
//              is left of the input
// The first byte of the input picks the game mode (Circuit, Instant Action,
// DeathMatch) and whether the server's world has started.
//
// The corpus is seeded from the messages of real games, captured by
// capture_game_messages.py; see game_messages.cmake for the runs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Engine/graphics/Graphics.h"
#include "Game/app/MenuHooks.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/client/GameClient.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/LevelLoader.h"
#include "Game/data/PartsData.h"
#include "Game/hud/Hud.h"
#include "Game/hud/MessageList.h"
#include "Game/net/Protocol.h"
#include "Game/server/GameServer.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Network/Framing.h"
#include "Network/MessageQueue.h"
#include "Network/Network.h"
#include "Platform/clock.h"
#include "Platform/messagebox.h"

namespace {

const i32 kTypes[] = {kMsgPlayerState, kMsgJoin,       kMsgRoster,         kMsgSnapshot,       kMsgEnterRound,
                      kMsgReady,       kMsgHit,        kMsgDeath,          kMsgRespawn,        kMsgLeave,
                      kMsgRoundState,  kMsgChatLine,   kMsgEndGame,        kMsgSlotAssigned,   kMsgConnected,
                      kMsgDisconnected, kMsgPingRequest, kMsgPing,         kMsgPingResult,     kMsgPingEcho};
constexpr u32 kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);

i32 g_mode = kModeDeathMatch;
i32 ReadMode() { return g_mode; }
int Idle() { return 1; }

// The keys the local driver holds in a game step.
class FuzzKeys : public CvehicleInput {
 public:
  u32 CheckState(i32 code) override { return code == held ? 2u : 0u; }
  u32 CheckLeft() override { return held == 203 ? 2u : 0u; }
  u32 CheckRight() override { return held == 205 ? 2u : 0u; }
  u8 GetTextEntry() override { return entry; }
  void SetTextEntry(u8 on) override { entry = on; }
  void PopCharEvent(char text[32]) override { std::strcpy(text, typed ? (typed = 0, "x") : "EMPTY"); }
  i32 held = -1;
  u8 entry = 0;
  u8 typed = 0;
};

struct Game {
  Cgraphics graphics{GfxBackend::Headless};
  std::unique_ptr<CpartsData> parts;
  std::unique_ptr<CcharacterList> characters;
  std::unique_ptr<ClevelList> levels;
  std::unique_ptr<Cgame> game;
  FuzzKeys keys;
};
Game *g = nullptr;
u32 g_clock = 1000;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Whatever the last input left: gone, as at the end of a race.
void ClearAll() {
  ClearMessageLines();
  RemoveAllPlayers(GetClientWorld());
  RemoveAllPlayers(GetServerWorld());
  GetClientWorld().Empty();
  GetServerWorld().Empty();
  GetClientWorld().flags = GetServerWorld().flags = 0;
  ResetClientState();
  g->graphics.Get2dLayers().Clear(1);
  ResetHudBlock();
  g->graphics.GetObjects().Clear3dObjectList(0);
  g->graphics.GetObjects().Clear3dObjectList(1);
  while (GetAiCounter() > 0) DecrementAiCounter();
  ServerIncoming().Clear();
  ClientIncoming().Clear();
  ServerOutgoing().Clear();
  ClientOutgoing().Clear();
}

void ToServer(i32 type, const u8 *payload, u32 size, u8 senders) {
  NetMessage m{type, static_cast<i32>(size), const_cast<u8 *>(payload), senders};
  ServerDispatch(m);
  SendServerQueue();
}

void ToClient(i32 type, const u8 *payload, u32 size) {
  u8 *copy = nullptr;
  if (size > 0) {
    copy = NetAlloc(size, __LINE__, __FILE__);
    std::memcpy(copy, payload, size);
  }
  ClientIncoming().Push(type, static_cast<i32>(size), copy);
  PumpClientMessages();
}

void JoinServer(u8 slot) {
  PlayerEntry e;
  std::memset(&e, 0, sizeof e);
  e.characterIndex = slot;
  e.playerId = slot;
  u8 payload[kPlayerEntrySize];
  EncodePlayerEntry(e, payload);
  ToServer(kMsgJoin, payload, kPlayerEntrySize, static_cast<u8>(1u << slot));
}

// A race under way, as the real messages build it on both sides.
void StartRace(u8 setup) {
  g_mode = 1 + setup % 3;
  *GetGameSetup() = GameSetup{};
  std::strcpy(GetGameSetup()->levelName, g->levels->levels[0].name);
  GetGameSetup()->roundTime = 60;
  GetGameSetup()->playerLimit = 4;
  GetGameSetup()->driverCount = 1;
  Cworld &server = GetServerWorld();
  server.SetFlags(Cworld::kServerWorld);
  Check(LoadLevel(&server, g->levels->levels[0].data) == 1);
  server.tick = (setup & 0x80) ? 0u : 0xFFFFFFFFu;
  Check(AddAIPlayer() >= 0);
  JoinServer(0);
  JoinServer(1);

  const u8 slot[4] = {0, 0, 0, 0};
  ToClient(kMsgSlotAssigned, slot, 4);
  RosterMessage roster;
  std::memset(&roster, 0, sizeof roster);
  std::memcpy(roster.levelName, GetGameSetup()->levelName, sizeof roster.levelName);
  roster.count = static_cast<u8>(server.GetPlayerCount());
  for (u32 i = 0; i < server.GetPlayerCount(); ++i) {
    roster.entries[i] = server.GetPlayer(i)->entry;
    roster.scores[i] = server.scores[i];
  }
  u8 rosterBytes[kRosterSize];
  EncodeRoster(roster, rosterBytes);
  ToClient(kMsgRoster, rosterBytes, kRosterSize);
  SnapshotMessage snapshot;
  std::memset(&snapshot, 0, sizeof snapshot);
  snapshot.count = roster.count;
  for (u32 i = 0; i < server.GetPlayerCount(); ++i) WritePlayerState(*server.GetPlayer(i), &snapshot.states[i]);
  snapshot.serverTick = 0;
  snapshot.roundLength = 60;
  u8 snapshotBytes[kSnapshotSize];
  EncodeSnapshot(snapshot, snapshotBytes);
  ToClient(kMsgSnapshot, snapshotBytes, kSnapshotSize);
}

// One game step: the server's world and the client's state function, with
// the clock a step on.
void Step(u8 key) {
  static const i32 kKeys[] = {-1, 200, 57, 28, 203, 205, 25};
  g->keys.held = kKeys[key % (sizeof(kKeys) / sizeof(kKeys[0]))];
  g->keys.typed = key & 0x80;
  g_clock += 17;
  SetManualClock(g_clock);
  if (!GetServerWorld().players.empty()) {
    ServerUpdateWorld();
    ServerWorldPasses();
    ServerPlayerEvents();
    SendServerQueue();
  }
  const StateFunction state = g->game->GetStateFunction();
  // The states of a race; the others start games or wait for the menus.
  const StateFunction race[] = {ClientWait,      ClientIntro,          ClientIntroEnd,      ClientCountdown,
                                ClientGameFrame, ClientDeathMatchFrame, ClientBetweenRounds, ClientSpawnWait,
                                ClientEndCamera};
  for (StateFunction s : race) {
    if (state == s) {
      s();
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  SetMessageBoxHandler([](const char *, const char *, MessageBoxKind) { return MessageBoxAnswer::Ok; });
  if (chdir(BRIND_RUN_DIR) != 0) std::abort();
  SetManualClock(g_clock);
  g = new Game;
  g->parts = std::make_unique<CpartsData>();
  g->characters = std::make_unique<CcharacterList>();
  g->levels = std::make_unique<ClevelList>();
  if (g->graphics.Init(0) != 1 || g->levels->levels.empty()) std::abort();
  g->graphics.GetTextures().LoadTextureList("InterfaceTextures\\InterfaceTextureList.txt", 1);
  g->game = std::make_unique<Cgame>(&g->graphics, Idle);
  SetGame(g->game.get());
  SetPlayerObjectLists(&g->graphics.GetObjects());
  GetClientWorld().SetBatches(&g->graphics.GetBatches());
  GetServerWorld().SetBatches(&g->graphics.GetBatches());
  SetVehicleInput(&g->keys);
  SetMenuHooks({.gameMode = ReadMode, .returnToMenus = Idle});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  ClearAll();
  g->game->SetStateFunction(Idle);
  g->game->SetNetworkHook(nullptr);
  g->game->SetHookEnabled(0);
  StartRace(data[0]);

  size_t at = 1;
  while (at + 4 <= size) {
    const u8 route = data[at];
    const u8 typeIndex = data[at + 1];
    at += 2;
    i32 type = 0;
    if (typeIndex < kTypeCount) {
      type = kTypes[typeIndex];
    } else {
      if (at + 4 > size) break;
      type = static_cast<i32>(ReadU32LE(data + at));
      at += 4;
    }
    if (at + 2 > size) break;
    u32 length = static_cast<u32>(data[at]) | static_cast<u32>(data[at + 1]) << 8;
    at += 2;
    if (length > size - at) length = static_cast<u32>(size - at);
    if (length > kMaxPayloadSize) length = kMaxPayloadSize;
    const u8 *payload = length ? data + at : nullptr;
    at += length;

    if (route & 0x40) {
      Step(length ? payload[0] : 0);
    } else if (route & 0x80) {
      ToClient(type, payload, length);
    } else {
      const u8 slot = route & 7;
      u8 senders = static_cast<u8>(1u << slot);
      if (route & 8) senders = static_cast<u8>(senders | (1u << ((slot + 1) & 7)));
      ToServer(type, payload, length, senders);
    }
    // What the game holds stays within its bounds whatever came.
    Check(GetServerWorld().GetPlayerCount() <= Cworld::kMaxPlayers);
    Check(GetClientWorld().GetPlayerCount() <= Cworld::kMaxPlayers);
    Check(GetMessageList().GetCount() <= 40);
  }
  return 0;
}
