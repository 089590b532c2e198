#include "Game/server/GameServer.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "Engine/graphics/Graphics.h"
#include "Engine/util/Timer.h"
#include "Game/data/PartsData.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/data/LevelList.h"
#include "Game/net/Protocol.h"
#include "Game/world/AiDriver.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Network/Framing.h"
#include "Network/MasterServer.h"
#include "Network/Network.h"
#include "Platform/clock.h"

namespace {

// A local game picks a fresh free pair this many times when another
// program takes the one it found before it could bind it.
constexpr int kLocalPortTries = 8;
constexpr u32 kNoServerTick = 0xFFFFFFFFu;
constexpr i32 kPingPeriod = static_cast<i32>(kPingIntervalTicks) - 1;
constexpr f64 kRespawnDelaySeconds = 5.0;
constexpr f64 kBetweenRoundsSeconds = 3.0;
constexpr f64 kNextRoundNeverSeconds = 60000.0;
constexpr u32 kCircuitKillPoints = 500;
// The datagrams (states, ping traffic) one client may have handled in a
// single server step; the rest of a flood is dropped, so no peer can stretch
// the step for everyone, nor make the server relay more than this a step to
// everyone. A client sends a state a step, a few after a stall of its game
// or its network (each outdated by the next), and the next one replaces any
// lost. Stream messages are not counted: each is sent once and never again,
// the incoming queue's per-client limit bounds them, and each kind that the
// server answers to everyone is bounded by its own rule (one join, one
// ready a round, a respawn only for the dead, chat by its allowance).
constexpr u32 kMessagesPerClientStep = 8;
// A player's ping request is answered at most this often.
constexpr u32 kPingRequestIntervalMs = 1000;
// Clocks of the server's last few pings (4002): an echo answers one of them.
constexpr u32 kRecentClocks = 4;
// Chat relayed for one player: a burst of a few lines, then two a second.
constexpr u32 kChatBurst = 4;
constexpr u32 kChatIntervalMs = 500;

i32 localGamePort = 0;
ServerScope deathMatchScope = ServerScope::AllInterfaces;
// Held across dispatch and the flush. Recursive: a handler that sends
// flushes under the same thread's lock again.
std::recursive_mutex serverLock;
Ctimer betweenRoundsTimer;
u32 betweenRounds = 0;
i32 pingCounter = 0;
u64 refusedMessages = 0;

// What each client slot has spent: messages this step, when its last ping
// request was answered, the last clock it echoed, whether it has
// said "ready" this round, and its chat allowance.
struct SlotAllowance {
  u32 handledThisStep = 0;
  u32 pingAnsweredAt = 0;
  bool pingAnswered = false;
  u32 lastEcho = 0;
  bool echoed = false;
  bool ready = false;
  u32 chatLines = kChatBurst;
  u32 chatRefilledAt = 0;
};
SlotAllowance allowances[kMaxHumanPlayers];
u32 recentClocks[kRecentClocks] = {};
u32 clocksSent = 0;

void ResetAllowance(u32 slot) {
  allowances[slot] = SlotAllowance{};
  allowances[slot].chatRefilledAt = GetMilliseconds();
}

// Whether `id` is one of the client slots the message may have come from:
// a client speaks only for itself.
bool SentBy(const NetMessage &m, u32 id) { return id < kMaxHumanPlayers && ((m.senders >> id) & 1u) != 0; }

// The slot whose share of the step a message spends: its lowest sender.
i32 BudgetSlot(const NetMessage &m) {
  for (u32 i = 0; i < kMaxHumanPlayers; ++i)
    if ((m.senders >> i) & 1u) return static_cast<i32>(i);
  return -1;
}

// Takes one chat line from the player's allowance; false when it is spent.
bool TakeChatLine(u32 slot) {
  SlotAllowance &a = allowances[slot];
  const u32 now = GetMilliseconds();
  const u32 earned = (now - a.chatRefilledAt) / kChatIntervalMs;
  if (earned > 0) {
    a.chatLines = a.chatLines + earned > kChatBurst ? kChatBurst : a.chatLines + earned;
    a.chatRefilledAt = a.chatLines == kChatBurst ? now : a.chatRefilledAt + earned * kChatIntervalMs;
  }
  if (a.chatLines == 0) return false;
  --a.chatLines;
  return true;
}

void Refuse() { ++refusedMessages; }

Cworld &World() { return GetServerWorld(); }

void SetHook(NetworkHook hook) {
  if (GetGame()) GetGame()->SetNetworkHook(hook);
}

// Whole seconds the round has left; negative once it is over.
i64 RoundSecondsLeft() {
  const i64 ticks = static_cast<i64>(GetGameSetup()->roundTime) * 60 - static_cast<i64>(static_cast<i32>(World().tick));
  // ceil of a division by 60 for either sign.
  return ticks >= 0 ? (ticks + 59) / 60 : -((-ticks) / 60);
}

Cvehicle *FindVehicle(u32 playerId) {
  const i32 slot = FindPlayerIndex(World(), playerId);
  return slot < 0 ? nullptr : World().GetPlayer(static_cast<u32>(slot));
}

// A human player another machine drives: only those may speak for
// themselves in a request.
Cvehicle *FindRemotePlayer(u32 playerId) {
  if (playerId >= kMaxHumanPlayers) return nullptr;
  Cvehicle *v = FindVehicle(playerId);
  return v && v->HasState(Cvehicle::kNetworkDriven) ? v : nullptr;
}

void SendByte(i32 type, u8 value) { ServerSend(&value, type, 1); }

void SendClock() {
  const u32 now = GetMilliseconds();
  recentClocks[clocksSent++ % kRecentClocks] = now;
  u8 payload[kPingSize];
  EncodeU32Payload(now, payload);
  ServerSend(payload, kMsgPing, kPingSize);
}

// Whether `clock` is one this server sent in its last few pings.
bool SentClock(u32 clock) {
  const u32 kept = clocksSent < kRecentClocks ? clocksSent : kRecentClocks;
  for (u32 i = 0; i < kept; ++i)
    if (recentClocks[i] == clock) return true;
  return false;
}

void CreateServerModel(Cvehicle &v) {
  Cgame *game = GetGame();
  const CpartsData *parts = GetPartsData();
  if (!game || !game->GetGraphics() || !parts || v.entry.chassisId >= parts->chassis.size()) return;
  C3dObject *model = game->GetGraphics()->GetObjects().Create3dObject(0, parts->chassis[v.entry.chassisId].model,
                                                                     v.position, v.heading, Vec3(1, 1, 1));
  if (!model) return;
  model->SetVisible(0);
  v.model = model;
  v.PlaceModels();
}

// The last figure measured for each human player, to everyone: sent with a
// join, so the newcomer's board shows what the others' boards show.
void SendMeasuredPings() {
  for (const Cvehicle *v : World().players) {
    if (v->playerId >= kMaxHumanPlayers) continue;
    u8 payload[kPingResultSize];
    EncodePingResult(PingResultMessage{v->playerId, static_cast<f32>(v->ping)}, payload);
    ServerSend(payload, kMsgPingResult, kPingResultSize);
  }
}

// The players of the round before, whom the next round's server expects
// back: until each comes, or the joiners' time to come back is up, it keeps
// a place in the game and its character from the computer drivers. Without
// that the drivers fill the game before the players are back, and each
// returning player makes one leave or finds its character taken. A game
// hosted from the menus expects its host.
struct ExpectedPlayer {
  CharacterIdentity identity;
  bool came = false;
};
ExpectedPlayer expected[Cworld::kMaxPlayers];
u32 expectedCount = 0;
u32 expectedUntil = 0;
// Set when a round's end has put its players into `expected` for the next
// round's server.
bool carriedOver = false;

bool StillExpecting() { return static_cast<i32>(GetMilliseconds() - expectedUntil) < 0; }

// The players of this round, to be expected back in the next.
void CarryPlayersOver() {
  expectedCount = 0;
  for (const Cvehicle *v : World().players) {
    if (v->HasState(Cvehicle::kNetworkDriven) && expectedCount < Cworld::kMaxPlayers)
      expected[expectedCount++] = ExpectedPlayer{IdentityOf(*v), false};
  }
  carriedOver = true;
}

// A new server's wait: the players carried over from the round before, the
// host of a game hosted from the menus, or nobody in a local game.
void ExpectPlayers(bool deathMatch) {
  if (!deathMatch || !carriedOver) {
    expectedCount = 0;
    const i32 local = GetGameSetup()->localCharacter;
    if (deathMatch && local >= 0)
      expected[expectedCount++] = ExpectedPlayer{IdentityOfCharacter(static_cast<u32>(local)), false};
  }
  carriedOver = false;
  expectedUntil = GetMilliseconds() + kNextRoundRejoinMs;
}

// The identities of the players expected and not yet come; their number.
u32 PlayersStillExpected(CharacterIdentity *out) {
  if (!StillExpecting()) return 0;
  u32 n = 0;
  for (u32 k = 0; k < expectedCount; ++k) {
    if (!expected[k].came) out[n++] = expected[k].identity;
  }
  return n;
}

void PlayerCame(const CharacterIdentity &identity) {
  // Once carried over, the list waits for the next round's server.
  if (carriedOver) return;
  for (u32 k = 0; k < expectedCount; ++k) {
    if (!expected[k].came && SameCharacter(expected[k].identity, identity)) {
      expected[k].came = true;
      return;
    }
  }
}

// A computer driver leaves the game, and every feed says so.
void RemoveDriver(const Cvehicle &driver) {
  const u32 id = driver.playerId;
  SendByte(kMsgLeave, static_cast<u8>(id));
  RemovePlayer(World(), id);
  DecrementAiCounter();
}

// The newest computer driver, the highest numbered, leaves the game; the
// next driver takes its id again.
void RemoveNewestDriver() {
  const Cvehicle *newest = nullptr;
  for (const Cvehicle *v : World().players) {
    if (v->HasState(Cvehicle::kComputerDriver) && (!newest || v->playerId > newest->playerId)) newest = v;
  }
  if (newest) RemoveDriver(*newest);
}

// The computer driver that drives the character a player comes with.
const Cvehicle *DriverHolding(const CharacterIdentity &identity) {
  for (const Cvehicle *v : World().players) {
    if (v->HasState(Cvehicle::kComputerDriver) && SameCharacter(IdentityOf(*v), identity)) return v;
  }
  return nullptr;
}

void OnJoinMessage(const NetMessage &m) {
  PlayerEntry entry;
  CharacterIdentity comer;
  // A client joins as its own slot, and once: a join for anyone else would
  // leave a player no connection owns, a second one two vehicles under one id.
  if (!DecodeJoin(m.data, static_cast<u32>(m.length), &entry) || !SentBy(m, entry.playerId) ||
      FindVehicle(entry.playerId) || !EntryIdentity(entry, &comer)) {
    Refuse();
    return;
  }
  const GameSetup *setup = GetGameSetup();
  // The player limit belongs to hosted games; a local race is always full
  // of computer drivers and must keep them, and its drivers are the
  // circuit's opponents, never the player's character.
  if (IsDeathMatchMode(CurrentGameMode())) {
    // A computer driver that drives the newcomer's character would stand on
    // every board as a second row of one name and colour: it leaves, and is
    // the one that makes room when the game is full. Under another name it
    // would race on after every feed had announced it under this one.
    if (const Cvehicle *holder = DriverHolding(comer)) {
      RemoveDriver(*holder);
    } else if (static_cast<i32>(World().GetPlayerCount()) >= setup->playerLimit) {
      RemoveNewestDriver();
    }
  }
  ServerJoin(entry);
  if (!FindVehicle(entry.playerId)) return;
  PlayerCame(comer);
  ServerSendStates();
  SendMeasuredPings();
  UpdateServer(CountClients());
  if (betweenRounds) SendByte(kMsgRoundState, 0);
}

void OnReady(const NetMessage &m) {
  u8 id;
  if (!DecodeByte(m.data, static_cast<u32>(m.length), &id) || !SentBy(m, id) || !FindRemotePlayer(id)) {
    Refuse();
    return;
  }
  // A player is ready once a round. Another "ready" changes nothing and
  // would only have everyone sent the same answer again: a peer repeating
  // it could make the server say as much as it likes.
  if (allowances[id].ready) {
    Refuse();
    return;
  }
  allowances[id].ready = true;
  if (World().tick == kNoServerTick) World().tick = 0;
  // The world runs from the next step, but this driver sets off only when
  // its game hears of the green, which a busy machine may take many steps
  // to bring it. Moved on before then, its vehicle would race ahead of where
  // the player sees it for as long as the player drives straight on, and be
  // judged there. It waits for the driver's first state instead, however
  // long that takes: slowness is no sign of a lost word, and a lost one is
  // made good by the next, as a lost turn is.
  FindRemotePlayer(id)->SetState(Cvehicle::kAwaitingDriver);
  u8 payload[kEnterRoundSize];
  EncodeEnterRound(EnterRoundMessage{id, World().tick}, payload);
  ServerSend(payload, kMsgEnterRound, kEnterRoundSize);
  ServerSendStates();
  // "Ready" starts a world that waits for its first driver, and nothing
  // else: between rounds the hook is the one that sets up the next round.
  if (GetGame() && GetGame()->GetNetworkHook() == ServerMessagesOnly) SetHook(ServerTick);
}

void OnRespawn(const NetMessage &m) {
  u8 id;
  Cvehicle *v = nullptr;
  if (DecodeByte(m.data, static_cast<u32>(m.length), &id) && SentBy(m, id)) v = FindRemotePlayer(id);
  // Only a player waiting to be placed may ask; a living one would jump.
  if (!v || !v->HasState(Cvehicle::kDead)) {
    Refuse();
    return;
  }
  PlaceAtSpawn(World(), id);
  ServerSendStates();
}

void OnChat(const NetMessage &m) {
  ChatMessage chat;
  if (!DecodeChat(m.data, static_cast<u32>(m.length), &chat) || !SentBy(m, chat.senderId) ||
      !FindRemotePlayer(chat.senderId) || !TakeChatLine(chat.senderId)) {
    Refuse();
    return;
  }
  ServerSend(m.data, kMsgChatLine, kChatSize);
}

// A slot's connection opened (3000) or closed (3001): whatever the slot
// held starts afresh. On a close its player leaves the game.
void OnConnectionEvent(const NetMessage &m) {
  u32 slot;
  if (!DecodeU32Payload(m.data, static_cast<u32>(m.length), &slot) || !SentBy(m, slot)) {
    Refuse();
    return;
  }
  ResetAllowance(slot);
  if (m.type != kMsgDisconnected) return;
  SendByte(kMsgLeave, static_cast<u8>(slot));
  RemovePlayer(World(), slot);
  UpdateServer(CountClients());
}

void OnPingRequest(const NetMessage &m) {
  const i32 slot = BudgetSlot(m);
  // A request answered to everyone, and everyone echoes the answer: one a
  // second per player is all a scoreboard needs.
  if (slot < 0 ||
      (allowances[slot].pingAnswered && GetMilliseconds() - allowances[slot].pingAnsweredAt < kPingRequestIntervalMs)) {
    Refuse();
    return;
  }
  allowances[slot].pingAnswered = true;
  allowances[slot].pingAnsweredAt = GetMilliseconds();
  SendClock();
}

void OnPingEcho(const NetMessage &m) {
  PingEchoMessage echo;
  if (!DecodePingEcho(m.data, static_cast<u32>(m.length), &echo) || !SentBy(m, echo.playerId)) {
    Refuse();
    return;
  }
  // An echo answers one of this server's last pings, once: any other value
  // would make a round trip of days for everyone's scoreboard, and each
  // answer goes to everyone.
  const u32 elapsed = GetMilliseconds() - echo.clock;
  SlotAllowance &a = allowances[echo.playerId];
  if (elapsed > kMaxRoundTripMs || !SentClock(echo.clock) || (a.echoed && a.lastEcho == echo.clock)) {
    Refuse();
    return;
  }
  a.echoed = true;
  a.lastEcho = echo.clock;
  // Kept for whoever joins later, whose board would otherwise wait for the
  // next round of pings.
  if (Cvehicle *v = FindVehicle(echo.playerId)) v->ping = elapsed;
  u8 payload[kPingResultSize];
  EncodePingResult(PingResultMessage{echo.playerId, static_cast<f32>(static_cast<u64>(elapsed))}, payload);
  ServerSend(payload, kMsgPingResult, kPingResultSize);
}

}  // namespace

i32 GetLocalGamePort() { return localGamePort; }
void SetDeathMatchScope(ServerScope scope) { deathMatchScope = scope; }
u32 IsServerBetweenRounds() { return betweenRounds; }
u64 GetServerRefusedCount() { return refusedMessages; }

int StartServer() {
  World().SetFlags(Cworld::kServerWorld);
  World().tick = kNoServerTick;
  SetNetworkWindow(nullptr);
  betweenRounds = 0;
  pingCounter = 0;
  clocksSent = 0;
  for (u32 slot = 0; slot < kMaxHumanPlayers; ++slot) ResetAllowance(slot);

  const i32 mode = CurrentGameMode();
  ExpectPlayers(IsDeathMatchMode(mode));
  if (!IsLocalGameMode(mode) && !IsDeathMatchMode(mode)) return 1;
  const GameSetup *setup = GetGameSetup();
  const bool local = IsLocalGameMode(mode);
  const i32 limit = local ? 1 : setup->playerLimit;
  const ServerScope scope = local ? ServerScope::Loopback : deathMatchScope;
  char text[kNetErrorTextSize] = {};
  // A DeathMatch port that is taken stays taken while the game waits: the
  // start is given up at once with the reason, and the window never stalls.
  // Another program may take a local game's free pair between the look and
  // the bind: it looks again, a few times.
  bool started = false;
  for (int attempt = 0; attempt < (local ? kLocalPortTries : 1) && !started; ++attempt) {
    const i32 port = local ? FindFreeLoopbackPortPair() : setup->port;
    // A port of 0 (none free, or none set) is refused with its reason.
    started = InitializeServer(port, limit, text, scope);
    if (started && local) localGamePort = port;
  }
  if (!started) return AbandonGameStart(text);
  if (!local) AddServer(setup->serverName, setup->levelName, setup->port, setup->playerLimit);
  SetHook(local ? ServerMessagesOnly : ServerTick);
  return 1;
}

void ServerSend(const void *data, i32 type, u32 size) {
  u8 *payload = nullptr;
  if (size > 0) {
    payload = NetAlloc(size, __LINE__, __FILE__);
    if (!payload) return;
    std::memcpy(payload, data, size);
  }
  // Queued only: each phase of the server sends what it said at its end.
  QueueToClients(type, static_cast<i32>(size), payload);
}

namespace {

// Pops and handles every waiting message; what the handling queued is left
// for the caller's flush. Returns false when no server runs.
bool ProcessMessages() {
  std::lock_guard<std::recursive_mutex> hold(serverLock);
  if (!IsServerRunning()) return false;
  for (SlotAllowance &a : allowances) a.handledThisStep = 0;
  // What was waiting when the step began: a peer that keeps sending while
  // the step works through its messages cannot stretch it without end.
  NetMessage m;
  for (int waiting = ServerIncoming().Count(); waiting > 0 && ServerIncoming().Pop(&m); --waiting) {
    const i32 slot = BudgetSlot(m);
    // Only datagrams spend the step's share: a join, ready, respawn or chat
    // line behind a burst of states must still be handled, and connection
    // events are this machine's own.
    if (slot >= 0 && IsUdpType(m.type) && ++allowances[slot].handledThisStep > kMessagesPerClientStep) {
      Refuse();
    } else {
      ServerDispatch(m);
    }
    NetFree(m.data);
  }
  return true;
}

}  // namespace

void ServerProcessMessages() {
  std::lock_guard<std::recursive_mutex> hold(serverLock);
  if (ProcessMessages()) SendServerQueue();
}

void ServerDispatch(const NetMessage &m) {
  if (m.length < 0) {
    Refuse();
    return;
  }
  switch (m.type) {
    case kMsgPlayerState:
      ServerRelayPlayerState(m);
      break;
    case kMsgJoin:
      OnJoinMessage(m);
      break;
    case kMsgReady:
      OnReady(m);
      break;
    case kMsgRespawn:
      OnRespawn(m);
      break;
    case kMsgChatLine:
      OnChat(m);
      break;
    case kMsgConnected:
    case kMsgDisconnected:
      OnConnectionEvent(m);
      break;
    case kMsgPingRequest:
      OnPingRequest(m);
      break;
    case kMsgPingEcho:
      OnPingEcho(m);
      break;
    default:
      // Nothing else is a client's to send.
      Refuse();
      break;
  }
}

int ServerTick() {
  // The step's one flush at its end carries what the messages said too, so
  // each client is woken once a step.
  ProcessMessages();
  ++World().tick;
  ServerUpdateWorld();
  ServerWorldPasses();
  ServerPlayerEvents();
  SendServerQueue();
  return 1;
}

namespace {

// The messages of a phase without a world step, and the ping that tells the
// clients the server is still there.
void MessagesAndPing() {
  std::lock_guard<std::recursive_mutex> hold(serverLock);
  if (!ProcessMessages()) return;
  ServerPing();
  SendServerQueue();
}

}  // namespace

int ServerMessagesOnly() {
  MessagesAndPing();
  return 1;
}

int ServerBetweenRounds() {
  MessagesAndPing();
  if (!betweenRoundsTimer.IsDue(0, 0)) return 1;
  const ClevelList *levels = GetLevels();
  if (levels && !levels->levels.empty()) {
    const u32 count = static_cast<u32>(levels->levels.size());
    u32 index = 0;
    while (index < count && std::strcmp(levels->levels[index].name, GetGameSetup()->levelName) != 0) ++index;
    const LevelInfo &next = levels->levels[(index + 1) % count];
    std::memcpy(GetGameSetup()->levelName, next.name, sizeof(GetGameSetup()->levelName));
  }
  // The joiners come back to the next round's server as soon as they hear
  // this; one quicker than the host would otherwise get into this server
  // just before the host closes it, and be told the connection is lost.
  RefuseNewClients();
  CarryPlayersOver();
  SendByte(kMsgRoundState, 1);
  SendServerQueue();
  betweenRoundsTimer.Start(kNextRoundNeverSeconds, 0);
  betweenRounds = 0;
  return 1;
}

void ServerUpdateWorld() {
  World().Update();
  if (CurrentGameMode() != kModeDeathMatch) return;
  const GameSetup *setup = GetGameSetup();
  // The places of the players expected back count as taken.
  CharacterIdentity kept[Cworld::kMaxPlayers];
  const u32 keptCount = PlayersStillExpected(kept);
  if (setup->driverCount != 0 && static_cast<i32>(World().GetPlayerCount() + keptCount) <= setup->driverCount &&
      RoundSecondsLeft() >= 1) {
    const i32 id = AddAIPlayer(kept, keptCount);
    if (id >= 0) {
      PlaceAtSpawn(World(), static_cast<u32>(id));
      ServerSendRoster();
      ServerSendStates();
    }
  }
}

void ServerWorldPasses() {
  World().UpdateWalls();
  World().UpdateTrailSegments();
}

void ServerPing() {
  if (pingCounter < kPingPeriod) {
    ++pingCounter;
    return;
  }
  SendClock();
  pingCounter = 0;
}

void ServerPlayerEvents() {
  ServerPing();
  Cworld &world = World();
  const i32 mode = CurrentGameMode();
  for (u32 i = 0; i < world.GetPlayerCount(); ++i) {
    Cvehicle *v = world.GetPlayer(i);
    if (v->TakeState(Cvehicle::kHit)) {
      const f32 shield = std::isfinite(v->shield) && v->shield > 0 ? v->shield : 0.0f;
      const f32 armour = std::isfinite(v->armour) && v->armour > 0 ? std::ceil(v->armour) : 0.0f;
      u8 payload[kHitSize];
      EncodeHit(HitMessage{static_cast<u8>(shield > 255 ? 255 : shield), static_cast<u8>(armour > 255 ? 255 : armour),
                           static_cast<u8>(v->playerId)},
                payload);
      ServerSend(payload, kMsgHit, kHitSize);
      if (v->HasState(Cvehicle::kDead)) {
        const i32 killerSlot = FindPlayerIndex(world, v->killerId);
        if (mode == kModeCircuit && killerSlot >= 0) {
          AddCircuitScore(GetCircuitStandings(), static_cast<i32>(world.GetPlayer(killerSlot)->characterIndex),
                          kCircuitKillPoints);
        }
        u8 death[kDeathSize];
        EncodeDeath(DeathMessage{static_cast<u8>(v->playerId), v->killerId}, death);
        ServerSend(death, kMsgDeath, kDeathSize);
        v->ClearState(Cvehicle::kSendState);
        if (v->HasState(Cvehicle::kControlledHere)) v->timer.Start(kRespawnDelaySeconds, 0);
        // Counted as every client counts it from the 207: a player who runs
        // into its own trail gets a death, not a kill. The roster hands these
        // figures to players who join later, so both must agree.
        world.GetSlotScore(i)->deaths += 1;
        if (killerSlot >= 0 && static_cast<u32>(killerSlot) != i) world.GetSlotScore(static_cast<u32>(killerSlot))->kills += 1;
      }
    }
    if (v->TakeState(Cvehicle::kSendState)) {
      PlayerState state;
      WritePlayerState(*v, &state);
      u8 slot[kPlayerStateSlot];
      EncodePlayerState(state, slot);
      ServerSend(slot, kMsgPlayerState, kPlayerStateSlot);
    }
    if (mode == kModeDeathMatch && v->HasState(Cvehicle::kDead) && v->HasState(Cvehicle::kControlledHere) &&
        v->timer.IsDue(0, 1) && RoundSecondsLeft() >= 1) {
      PlaceAtSpawn(world, v->playerId);
      ServerSendStates();
    }
  }

  if (RoundSecondsLeft() >= 1 || betweenRounds) return;
  u32 dead = 0;
  for (const Cvehicle *v : world.players) dead += v->HasState(Cvehicle::kDead) ? 1 : 0;
  if (dead + 1 < world.GetPlayerCount()) return;
  betweenRoundsTimer.Start(kBetweenRoundsSeconds, 0);
  SendByte(kMsgRoundState, 0);
  betweenRounds = 1;
  SetHook(ServerBetweenRounds);
}

void ServerJoin(const PlayerEntry &entry) {
  Cworld &world = World();
  // A full world is refused quietly: the transport's accept limit should
  // have kept the joiner out, and a box here would stall the host.
  if (world.GetPlayerCount() >= Cworld::kMaxPlayers) return;
  Cvehicle *v = new Cvehicle;
  if (!AddNetworkPlayer(*v, entry, kServerRoster)) {
    delete v;
    return;
  }
  const i32 slot = world.AddPlayer(v);
  if (slot < 0) {
    delete v;
    return;
  }
  *world.GetSlotScore(static_cast<u32>(slot)) = ScoreTriple{entry.playerId, 0, 0};
  CreateServerModel(*v);
  v->SetState(Cvehicle::kNetworkDriven);
  ServerSendRoster();
}

void ServerRelayPlayerState(const NetMessage &m) {
  PlayerState state;
  // A client speaks only for its own vehicle, which another machine drives:
  // never for another player, a computer driver the server moves itself,
  // or a player that is not in the game.
  Cvehicle *v = nullptr;
  if (DecodeStateMessage(m.data, static_cast<u32>(m.length), &state) && SentBy(m, state.playerId)) {
    v = FindRemotePlayer(state.playerId);
  }
  // Nor for a wreck: a state it sent before it heard of its death, or
  // before its respawn was taken, would show it alive on every other screen
  // until its next spawn. Its refreshed states soon follow the real one.
  if (!v || !v->HasState(Cvehicle::kAlive)) {
    Refuse();
    return;
  }
  ServerSend(m.data, kMsgPlayerState, kPlayerStateSlot);
  v->SetState(Cvehicle::kFreshNetworkState);
  v->ClearState(Cvehicle::kAwaitingDriver);
  ApplyPlayerUpdate(World(), *v, state);
}

void ServerSendRoster() {
  const Cworld &world = World();
  RosterMessage roster;
  std::memset(&roster, 0, sizeof(roster));
  std::memcpy(roster.levelName, GetGameSetup()->levelName, sizeof(roster.levelName));
  roster.levelName[sizeof(roster.levelName) - 1] = 0;
  roster.count = static_cast<u8>(world.GetPlayerCount());
  for (u32 i = 0; i < world.GetPlayerCount(); ++i) {
    roster.entries[i] = world.GetPlayer(i)->entry;
    roster.scores[i] = world.scores[i];
  }
  u8 payload[kRosterSize];
  EncodeRoster(roster, payload);
  ServerSend(payload, kMsgRoster, kRosterSize);
}

void ServerSendStates() {
  const Cworld &world = World();
  SnapshotMessage snapshot;
  std::memset(&snapshot, 0, sizeof(snapshot));
  snapshot.count = static_cast<u8>(world.GetPlayerCount());
  for (u32 i = 0; i < world.GetPlayerCount(); ++i) WritePlayerState(*world.GetPlayer(i), &snapshot.states[i]);
  snapshot.serverTick = world.tick;
  snapshot.roundLength = static_cast<u32>(GetGameSetup()->roundTime);
  u8 payload[kSnapshotSize];
  EncodeSnapshot(snapshot, payload);
  ServerSend(payload, kMsgSnapshot, kSnapshotSize);
}
