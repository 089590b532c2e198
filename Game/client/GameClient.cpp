#include "Game/client/GameClient.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/sound/Sound.h"
#include "Engine/sound/SoundCues.h"
#include "Engine/util/Timer.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/app/MenuHooks.h"
#include "Game/data/LevelList.h"
#include "Game/data/LevelLoader.h"
#include "Game/data/PartsData.h"
#include "Game/hud/ChaseCamera.h"
#include "Game/hud/Hud.h"
#include "Game/hud/MessageList.h"
#include "Game/hud/Scoreboard.h"
#include "Game/net/Protocol.h"
#include "Game/server/GameServer.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Network/ConnectionLog.h"
#include "Network/Network.h"
#include "Platform/clock.h"

namespace {

constexpr u32 kConnectAttemptMs = 12000;
// The next round's server: its host may still be winding the last round up
// on a busy machine.
constexpr u32 kNextRoundConnectMs = kNextRoundRejoinMs;
// A refused try fails at once: the next waits this long, so a name is not
// looked up again (on a thread of its own) at every step.
constexpr u32 kConnectRetryMs = 500;
constexpr u32 kKeySpace = 57;
constexpr u32 kKeyBoost = 200;
constexpr i32 kClickCode = 2000;
constexpr u32 kPressed = 2;
constexpr f64 kCountdownSeconds = 3.0;
constexpr f32 kBubbleFade = 0.01f;

std::vector<u8> pendingRemovals;
// The server's last figure for each player id, kept apart from the vehicles:
// a figure may come before the roster that brings its player.
u32 heardPings[256] = {};
u32 respawnPending = 0;
u32 localDied = 0;  // since the local player's last spawn
u32 hudHiddenForDeath = 0;  // the HUD went when the local player died
u32 endCameraStep = 0;
u32 stepsSinceState = 0;  // steps since the local vehicle's state last went
// A connection being tried by ClientConnect, and when it gives up.
u32 connecting = 0;
u32 connectDeadline = 0;
u32 connectRetryAt = 0;  // when a failed try is made again; 0 while one runs
u32 rejoining = 0;       // the next try is for the next round
Ctimer stopwatch;
void EnableEscape(u8 on) {
  if (GetMenuHooks().enableEscape) GetMenuHooks().enableEscape(on);
}

void HideConnectingScreen() {
  if (GetMenuHooks().hideConnecting) GetMenuHooks().hideConnecting();
}

// Only a DeathMatch has a connection the player can lose: a local game's
// server lives in this process and its end is the race's own end.
void ShowConnectErrorScreen() {
  if (!IsDeathMatchMode(CurrentGameMode())) return;
  HideConnectingScreen();
  if (GetMenuHooks().showConnectError) GetMenuHooks().showConnectError();
}

Cworld &World() { return GetClientWorld(); }
Cgraphics *Graphics() { return GetGame() ? GetGame()->GetGraphics() : nullptr; }
Ccamera *Camera(i32 index) { return Graphics() ? Graphics()->GetCamera(index) : nullptr; }

void SetState(StateFunction state) {
  if (GetGame()) GetGame()->SetStateFunction(state);
}
bool StateIs(StateFunction state) { return GetGame() && GetGame()->GetStateFunction() == state; }

bool NetworkGame() { return IsDeathMatchMode(CurrentGameMode()); }

bool KeyPressed(u32 code) {
  CvehicleInput *input = GetVehicleInput();
  return input && input->CheckState(static_cast<i32>(code)) == kPressed;
}

Cvehicle *FindVehicle(u32 playerId) {
  const i32 slot = FindPlayerIndex(World(), playerId);
  return slot < 0 ? nullptr : World().GetPlayer(static_cast<u32>(slot));
}

Cvehicle *LocalVehicle() {
  const i32 i = World().localPlayerIndex;
  return i >= 0 && static_cast<u32>(i) < World().GetPlayerCount() ? World().GetPlayer(static_cast<u32>(i)) : nullptr;
}

// Where the status line stands: mid-screen over the arena, or, in the
// DeathMatch waits, below the scoreboard and the chat line that share them.
// Either way it is centred across the screen.
constexpr f32 kStatusLeft = 0.2f;
constexpr f32 kStatusMiddle = 0.45f;
constexpr f32 kStatusBelowBoard = 0.815f;

// The line that tells the player what to do next; the HUD block holds it.
void ShowStatus(const char *text, f32 top = kStatusMiddle) {
  C2dText *status = GetHudBlock()->statusText;
  if (!status) return;
  // Without glyph sizes to go by (no display) the line keeps its left edge.
  const f32 width = status->GetTextWidth(text);
  status->SetPosition(width > 0 ? std::max(0.0f, 0.5f - width / 2) : kStatusLeft, top);
  status->SetText(text);
  status->SetColor(255, 255, 128);
  status->SetVisible(1);
}

void HideStatus() {
  if (C2dText *status = GetHudBlock()->statusText) status->SetVisible(0);
}

void HideSplash() {
  if (C2dGraphic *splash = GetHudBlock()->splash) splash->SetVisible(0);
}

void RefillScoreboard() {
  Cscoreboard &board = GetScoreboard();
  board.Fill();
  board.Highlight(-1);
}

// The bar of the player in world slot `slot`, after its armour changed.
void RefreshScoreboardRow(i32 slot) {
  if (slot < 0) return;
  Cscoreboard &board = GetScoreboard();
  const i32 row = board.FindRow(static_cast<u32>(slot));
  if (row >= 0) board.Highlight(row);
}

// Keys typed while the level loaded must not end up in the chat line.
void DiscardTypedCharacters() {
  Cinput *input = GetInput();
  if (!input) return;
  for (int k = 0; k < 4096; ++k) {
    if (std::strcmp(input->PopCharEvent().text, "EMPTY") == 0) break;
  }
}

void RecomputeLocalIndex() { World().localPlayerIndex = FindPlayerIndex(World(), World().localPlayerId); }

// The vehicle's messages (pause, chat) reach the server through the client.
void SendForVehicle(u32 type, const u8 *payload, u32 size) { ClientSend(payload, static_cast<i32>(type), size); }

void CreateVehicleModels(Cvehicle &v) {
  Cgraphics *graphics = Graphics();
  const CpartsData *parts = GetPartsData();
  if (!graphics || !parts || v.entry.chassisId >= parts->chassis.size()) return;
  const char *name = parts->chassis[v.entry.chassisId].model;
  C3dObjectLists &objects = graphics->GetObjects();
  v.model = objects.Create3dObject(0, name, v.position, v.heading, Vec3(1, 1, 1));
  if (v.model) v.model->SetVisible(0);
  // The shield bubble: a slightly larger wireframe copy, shown on a hit. Like
  // every translucent object it is in list 1, drawn after the arena in list 0.
  v.model2 = objects.Create3dObject(1, name, v.position, v.heading, Vec3(1.05f, 1.05f, 1.05f));
  if (v.model2) {
    v.model2->SetVisible(0);
    v.model2->SetWireframe(1);
    v.model2->SetWireframeColor(1, 1, 1, 0);
    v.model2->SetWireframeAlpha(0);
  }
  // The boost images: translucent copies in the driver's colour that trail
  // the vehicle while it boosts.
  v.BuildTrail(&objects, name);
  v.PlaceModels();
}

void InitTrail(Cvehicle &v) {
  SetUpTrail(v);
  v.spawned = 1;
  v.trail.Deactivate();
  v.trail.Reset(v.position, v.heading);
}

int LoadClientLevel(const RosterMessage &roster) {
  const ClevelList *levels = GetLevels();
  const LevelInfo *level = nullptr;
  if (levels && !levels->levels.empty()) {
    level = &levels->levels[0];
    for (const LevelInfo &l : levels->levels) {
      if (std::strcmp(l.name, roster.levelName) == 0) level = &l;
    }
  }
  World().SetFlags(Cworld::kClientWorld);
  // Without its arena the client could only wait for ever behind the splash.
  if (!level || !LoadLevel(&World(), level->data)) return AbandonGameStart("Game cannot load level..");
  SelectLevelMusic(level->name);
  if (NetworkGame()) PlayLevelMusic();
  if (Ccamera *c = Camera(1)) {
    c->Enable(1);
    c->SetPosition(Vec3(0, 2, 0), 1);
    c->SetDirection(Vec3(-1, 0, -1), 1);
  }
  if (Ccamera *c = Camera(2)) c->Enable(1);
  return 1;
}

void OnRoster(const RosterMessage &roster) {
  Cworld &world = World();
  for (const Cvehicle *v : world.players) {
    bool listed = false;
    for (u32 i = 0; i < roster.count; ++i) listed = listed || roster.entries[i].playerId == v->playerId;
    if (!listed) pendingRemovals.push_back(static_cast<u8>(v->playerId));
  }
  for (u8 id : pendingRemovals) {
    RemovePlayer(world, id);
    heardPings[id] = 0;
  }
  pendingRemovals.clear();
  RecomputeLocalIndex();

  for (u32 i = 0; i < roster.count; ++i) {
    const PlayerEntry &entry = roster.entries[i];
    if (FindVehicle(entry.playerId)) continue;
    Cvehicle *v = new Cvehicle;
    if (!AddNetworkPlayer(*v, entry, 1)) {
      delete v;
      continue;
    }
    const i32 slot = world.AddPlayer(v);
    if (slot < 0) {
      delete v;
      continue;
    }
    CreateVehicleModels(*v);
    v->ping = heardPings[entry.playerId];
    *world.GetSlotScore(static_cast<u32>(slot)) = roster.scores[i];
    if (NetworkGame()) AddConnectLine(*v);
    if (entry.playerId == world.localPlayerId) {
      v->SetState(Cvehicle::kControlledHere | Cvehicle::kView32);
      v->held = 0;
      v->ClearState(Cvehicle::kSendState);
      world.localPlayerIndex = slot;
    } else {
      if (v->model) v->model->SetVisible(0);
      v->SetState(Cvehicle::kNetworkDriven);
    }
  }
}

void OnWorldSnapshot(const SnapshotMessage &snapshot) {
  Cworld &world = World();
  world.tick = snapshot.serverTick;
  GetGameSetup()->roundTime = static_cast<i32>(snapshot.roundLength);
  for (u32 i = 0; i < snapshot.count; ++i) {
    const PlayerState &s = snapshot.states[i];
    Cvehicle *v = FindVehicle(s.playerId);
    if (!v) continue;
    // The server knows where the local driver is only from what this client
    // sent it, a moment ago: put back there, the driver would jump back and
    // tell the server so, and drive again into walls it had already laid.
    // Its place is taken from the server only when the server places it:
    // at a spawn, and at the start of a race, where the driver is alive from
    // the roster on but stands nowhere yet.
    const bool local = s.playerId == world.localPlayerId;
    if (local && s.alive && v->spawned && v->HasState(Cvehicle::kAlive) && !respawnPending) continue;
    ApplyPlayerUpdate(world, *v, s);
    if (local && respawnPending && s.alive) {
      v->trail.Deactivate();
      v->trail.Reset(v->position, v->heading);
      respawnPending = 0;
    }
    v->trail.Reset(v->position, v->heading);
    if (!v->spawned) InitTrail(*v);
    if (!world.clientFlag) v->PlaceModels();
  }
}

void OnPlayerState(const PlayerState &s) {
  if (s.playerId == World().localPlayerId) return;
  Cvehicle *v = FindVehicle(s.playerId);
  if (!v) return;
  v->SetState(Cvehicle::kFreshNetworkState);
  ApplyPlayerUpdate(World(), *v, s);
}

void VehicleSoundPlace(const Cvehicle &v, f32 position[3], f32 velocity[3]) {
  position[0] = v.position.x;
  position[1] = v.position.y;
  position[2] = v.position.z;
  velocity[0] = v.heading.x * v.speed * 60.0f;
  velocity[1] = v.heading.y * v.speed * 60.0f;
  velocity[2] = v.heading.z * v.speed * 60.0f;
}

void OnPlayerHit(const HitMessage &hit) {
  Cvehicle *v = FindVehicle(hit.playerId);
  if (!v) return;
  if (hit.armour != 0) {
    if (v->HasState(Cvehicle::kControlledHere)) {
      PlayHitSound();
    } else {
      f32 p[3], vel[3];
      VehicleSoundPlace(*v, p, vel);
      PlayHitSound3D(p, vel);
    }
  }
  v->armour = hit.armour;
  v->shield = hit.shield;
  RefreshScoreboardRow(FindPlayerIndex(World(), hit.playerId));
}

void OnPlayerDeath(const DeathMessage &death) {
  Cworld &world = World();
  AddDeathLine(world, death.victimId, death.killerId);
  const i32 victimSlot = FindPlayerIndex(world, death.victimId);
  if (victimSlot < 0) return;
  Cvehicle *v = world.GetPlayer(static_cast<u32>(victimSlot));
  if (v->HasState(Cvehicle::kControlledHere)) {
    PlayDeathSound();
  } else {
    f32 p[3], vel[3];
    VehicleSoundPlace(*v, p, vel);
    PlayDeathSound3D(p, vel);
  }
  world.GetSlotScore(static_cast<u32>(victimSlot))->deaths += 1;
  const i32 killerSlot = FindPlayerIndex(world, death.killerId);
  if (death.killerId != death.victimId && death.killerId != Cworld::kArenaKiller && killerSlot >= 0) {
    world.GetSlotScore(static_cast<u32>(killerSlot))->kills += 1;
  }
  v->ClearState(Cvehicle::kAlive);
  v->SetState(Cvehicle::kDead);
  v->trail.Deactivate();
  HidePlayer(world, death.victimId);
  if (death.victimId == world.localPlayerId) {
    localDied = 1;
    // The local driver's end is its shield bubble fading where it died; the
    // world step then ends the race or goes to the spawn wait. A kill through
    // a full shield never showed the bubble, so it starts whole.
    if (v->model2) {
      v->model2->SetVisible(1);
      v->model2->SetWireframeAlpha(1.0f);
    }
  }
  RefillScoreboard();
}

void OnLeave(u8 id) {
  Cworld &world = World();
  // Whoever has the id next starts without the leaver's figure.
  heardPings[id] = 0;
  if (!world.clientFlag) {
    pendingRemovals.push_back(id);
    return;
  }
  Cvehicle *v = FindVehicle(id);
  if (id == world.localPlayerId || !v) return;
  AddDisconnectLine(*v);
  HidePlayer(world, id);
  RemovePlayer(world, id);
  RecomputeLocalIndex();
  RefillScoreboard();
}

bool Gated() {
  if (!NetworkGame()) return true;
  return World().clientFlag && World().GetPlayerCount() > 0;
}

void StartChaseMove(const Cvehicle &v) {
  Ccamera *c = Camera(1);
  if (!c) return;
  const Vec3 behind = v.position - v.heading * 25.0f + Vec3(0, 10, 0);
  c->MoveTo(behind, kCountdownSeconds, 0);
  c->TurnTo((v.position + v.heading * 50.0f) - behind, kCountdownSeconds);
}

}  // namespace

void ResetClientState() {
  Cworld &world = World();
  world.localPlayerId = Cworld::kNoLocalPlayer;
  world.localPlayerIndex = -1;
  world.clientFlag = 0;
  pendingRemovals.clear();
  std::memset(heardPings, 0, sizeof heardPings);
  respawnPending = 0;
  localDied = 0;
  connecting = 0;
  hudHiddenForDeath = 0;
  stepsSinceState = 0;
  // A game that ended during the countdown must not leave Escape dead.
  EnableEscape(1);
}

C2dText *GetClientStatusText() { return GetHudBlock()->statusText; }

void ClientSend(const void *data, i32 type, u32 size) {
  u8 *payload = nullptr;
  if (size > 0) {
    payload = NetAlloc(size, __LINE__, __FILE__);
    if (!payload) return;
    std::memcpy(payload, data, size);
  }
  SendToServer(type, static_cast<i32>(size), payload);
}

void ExpectNextRoundServer() { rejoining = 1; }

int ClientConnect() {
  World().SetFlags(Cworld::kClientWorld);
  const GameSetup *setup = GetGameSetup();
  const bool local = IsLocalGameMode(CurrentGameMode());
  // A local game's server is on this machine's loopback address: given as
  // a number it needs no name look-up at each try.
  const char *host = local ? "127.0.0.1" : setup->host;
  const i32 port = local ? GetLocalGamePort() : setup->port;
  // The connection is tried step by step, never waiting on the server, so
  // the connecting screen stays drawn and the window answers meanwhile; a
  // failed try is made again a moment later until the time is up.
  // The last failed try's reason, for when the time is up between tries.
  static char text[kNetErrorTextSize];
  if (!connecting) {
    connecting = 1;
    connectDeadline = GetMilliseconds() + (rejoining ? kNextRoundConnectMs : kConnectAttemptMs);
    connectRetryAt = 0;
    text[0] = 0;
    BeginClientConnect(host, port);
  }
  if (connectRetryAt && static_cast<i32>(GetMilliseconds() - connectRetryAt) >= 0) {
    connectRetryAt = 0;
    text[0] = 0;
    BeginClientConnect(host, port);
  }
  const ClientConnectStatus status =
      connectRetryAt ? ClientConnectStatus::Waiting : PollClientConnect(text, HandleServerMessage);
  if (status != ClientConnectStatus::Connected) {
    if (static_cast<i32>(GetMilliseconds() - connectDeadline) >= 0) {
      char reason[160];
      std::snprintf(reason, sizeof reason, "no connection to %s:%d within %u s%s%s%s", host, port,
                    (rejoining ? kNextRoundConnectMs : kConnectAttemptMs) / 1000, text[0] ? " (" : "", text,
                    text[0] ? ")" : "");
      LogConnectionEnd("client", true, reason);
      connecting = 0;
      rejoining = 0;
      ShutdownClient();
      // A local game's server is this process's own: without it there is
      // no game to wait for.
      if (local) return AbandonGameStart(text);
      ShowConnectErrorScreen();
    } else if (status == ClientConnectStatus::Failed) {
      connectRetryAt = GetMilliseconds() + kConnectRetryMs;
      if (connectRetryAt == 0) connectRetryAt = 1;
    }
    return 0;
  }
  connecting = 0;
  rejoining = 0;
  HideConnectingScreen();
  ResetClientState();
  SetState(ClientWait);
  // A connection without an EndRound before it (a retried join) still has
  // its texts in layer 1: they go, and the block starts from zero.
  HudBlock *hud = GetHudBlock();
  if (Graphics()) {
    if (hud->statusText) Graphics()->Get2dLayers().Remove(hud->statusText, 1);
    if (hud->secondText) Graphics()->Get2dLayers().Remove(hud->secondText, 1);
    if (hud->splash) Graphics()->Get2dLayers().Remove(hud->splash, 1);
  }
  ResetHudBlock();
  if (Graphics()) {
    // Glyphs of these 0.6-wide lines are 0.03 of the screen wide, the width the
    // loading screen's lines have, so a status of some twenty letters fits.
    constexpr f32 kLineWidthToHeight = 0.05f;
    hud->secondText =
        Graphics()->Create2dText(1, ScreenRect{0.9f, 0.95f, 0.8f, 0.2f}, kLineWidthToHeight, "", C2dText::kDrawNow);
    if (hud->secondText) {
      hud->secondText->SetColor(255, 255, 255);
      hud->secondText->SetVisible(0);
    }
    hud->statusText =
        Graphics()->Create2dText(1, ScreenRect{0.45f, 0.5f, 0.8f, 0.2f}, kLineWidthToHeight, "", C2dText::kDrawNow);
    HideStatus();
    hud->splash = Graphics()->Create2dGraphic(1, 1.0f, 1.0f, 0.0f, 0.0f);
    if (hud->splash) {
      hud->splash->SetTexture("splash.png", 0, 1);
      hud->splash->SetVisible(1);
    }
  }
  for (i32 k = 0; k < 3; ++k) {
    if (Ccamera *c = Camera(k)) c->Enable(0);
  }
  SetVehicleMessageSender(SendForVehicle);
  return 1;
}

int ClientWait() {
  PumpClientMessages();
  SendClientQueue();
  return 1;
}

void PumpClientMessages() {
  NetMessage m;
  while (ClientIncoming().Pop(&m)) {
    HandleServerMessage(&m);
    NetFree(m.data);
    if (m.type == kMsgEndGame) break;
  }
  SendClientQueue();
}

int HandleServerMessage(NetMessage *message) {
  if (!message || message->length < 0) return 0;
  const NetMessage &m = *message;
  const u32 size = static_cast<u32>(m.length);
  Cworld &world = World();
  // The end of the connection counts even before a slot came: otherwise a
  // server lost during the join would leave the client waiting for ever.
  const bool connectionEnds = m.type == kMsgEndGame || m.type == kMsgDisconnected;
  if (m.type != kMsgSlotAssigned && !connectionEnds && world.localPlayerId == Cworld::kNoLocalPlayer) return 0;
  const i32 mode = CurrentGameMode();
  switch (m.type) {
    case kMsgSlotAssigned: {
      u32 slot;
      if (!DecodeU32Payload(m.data, size, &slot) || slot >= kMaxHumanPlayers) return 0;
      world.localPlayerId = static_cast<u8>(slot);
      ClientJoin();
      SetState(ClientWait);
      break;
    }
    case kMsgRoster: {
      RosterMessage roster;
      if (!DecodeRoster(m.data, size, &roster)) return 0;
      if (!world.clientFlag && !LoadClientLevel(roster)) return 0;
      OnRoster(roster);
      if (!world.clientFlag) {
        if (IsDeathMatchMode(mode)) {
          world.clientFlag = 1;
          SetState(ClientSpawnWait);
          // Between rounds the board shows even to a player who never spawned
          // (and so never had the HUD built).
          if (!GetScoreboard().built) GetScoreboard().Build();
        } else {
          SetState(ClientIntro);
        }
        DiscardTypedCharacters();
      }
      // Every roster, not only the first: a player who joined mid-round or a
      // computer driver added to fill the game gets a row, and a board that
      // is up shows it at once.
      RefillScoreboard();
      break;
    }
    case kMsgSnapshot: {
      SnapshotMessage snapshot;
      if (!DecodeSnapshot(m.data, size, &snapshot)) return 0;
      if (NetworkGame() && world.clientFlag) {
        for (u32 i = 0; i < snapshot.count; ++i) {
          Cvehicle *v = FindVehicle(snapshot.states[i].playerId);
          if (v && snapshot.states[i].alive && v->HasState(Cvehicle::kDead)) {
            v->armour = static_cast<f32>(v->armourMax);
            RefreshScoreboardRow(FindPlayerIndex(world, snapshot.states[i].playerId));
          }
        }
      }
      OnWorldSnapshot(snapshot);
      break;
    }
    case kMsgEnterRound: {
      EnterRoundMessage enter;
      if (!DecodeEnterRound(m.data, size, &enter) || enter.playerId != world.localPlayerId) return 0;
      SetState(ClientGameFrame);
      HideSplash();
      world.clientFlag = 1;
      world.tick = enter.serverTick;
      // The server holds its copy of this vehicle on the start until it hears
      // from here: the first race step says where the vehicle set off.
      if (Cvehicle *v = LocalVehicle()) v->SetState(Cvehicle::kSendState);
      break;
    }
    case kMsgPlayerState: {
      PlayerState s;
      if (!Gated() || !DecodeStateMessage(m.data, size, &s)) return 0;
      OnPlayerState(s);
      break;
    }
    case kMsgHit: {
      HitMessage hit;
      if (!Gated() || !DecodeHit(m.data, size, &hit)) return 0;
      OnPlayerHit(hit);
      break;
    }
    case kMsgDeath: {
      DeathMessage death;
      if (!Gated() || !DecodeDeath(m.data, size, &death)) return 0;
      OnPlayerDeath(death);
      break;
    }
    case kMsgLeave: {
      u8 id;
      if (!DecodeByte(m.data, size, &id)) return 0;
      OnLeave(id);
      break;
    }
    case kMsgRoundState: {
      u8 value;
      if (!DecodeByte(m.data, size, &value) || value > 1) return 0;
      if (value == 1) {
        if (world.clientFlag) EndRound(&world, GetHudBlock(), 1);
      } else if (IsDeathMatchMode(mode) && world.GetPlayerCount() > 0) {
        // The gauges and the clock belong to the round just over; only the
        // board and the wait for the next level are left to look at.
        HideHud();
        ShowStatus("Loading next level...", kStatusBelowBoard);
        GetScoreboard().Show(1);
        SetState(ClientBetweenRounds);
      }
      break;
    }
    case kMsgChatLine: {
      ChatMessage chat;
      if (!world.clientFlag || !DecodeChat(m.data, size, &chat)) return 0;
      if (const Cvehicle *sender = FindVehicle(chat.senderId)) AddChatLine(*sender, chat.text);
      break;
    }
    case kMsgPing: {
      u32 clock;
      // Answered in every phase, not only in a round: the echo is how the
      // server knows this client is still there.
      if (!DecodeU32Payload(m.data, size, &clock) || world.localPlayerId >= kMaxHumanPlayers) return 0;
      u8 payload[kPingEchoSize];
      EncodePingEcho(PingEchoMessage{clock, world.localPlayerId}, payload);
      ClientSend(payload, kMsgPingEcho, kPingEchoSize);
      break;
    }
    case kMsgPingResult: {
      PingResultMessage result;
      // The decoder takes only a round trip the scoreboard can show. Taken
      // in every phase: a figure dropped before the round or before its
      // player's roster would leave this board at 0 while the others show it.
      if (!DecodePingResult(m.data, size, &result)) return 0;
      heardPings[result.playerId] = static_cast<u32>(result.roundTripMs);
      if (Cvehicle *v = FindVehicle(result.playerId)) v->ping = heardPings[result.playerId];
      break;
    }
    case kMsgEndGame:
    case kMsgDisconnected:
      EndClientGame();
      ShowConnectErrorScreen();
      break;
    default:
      return 0;
  }
  return 1;
}

void ClientJoin() {
  Cworld &world = World();
  world.SetFlags(Cworld::kClientWorld);
  RemoveAllPlayers(world);
  world.localPlayerIndex = -1;
  PlayerEntry entry;
  std::memset(&entry, 0, sizeof(entry));
  entry.playerId = world.localPlayerId;
  const i32 character = GetGameSetup()->localCharacter;
  entry.characterIndex = static_cast<u8>(character);
  if (character > 7) {
    Cvehicle custom;
    custom.characterIndex = static_cast<u32>(character);
    if (LoadCharacterIntoVehicle(custom)) {
      custom.entry.characterIndex = 255;
      custom.entry.playerId = world.localPlayerId;
      std::memcpy(&entry, &custom.entry, sizeof(entry));
    }
  }
  u8 payload[kPlayerEntrySize];
  EncodePlayerEntry(entry, payload);
  ClientSend(payload, kMsgJoin, kPlayerEntrySize);
  SetState(ClientWait);
}

int ClientIntro() {
  Cgraphics *graphics = Graphics();
  if (Ccamera *c = Camera(1)) {
    const char *name = CurrentGameMode() == kModeCircuit ? "circuitintro" : "instantintro";
    c->SetScript(graphics->FindScript(name));
    c->PlayScript(0);
  }
  HideSplash();
  ShowStatus("Press SPACE to skip");
  StopAllSounds();
  if (Csound *sound = GetSound()) sound->Play("sounds\\groove.it");
  SetState(ClientIntroEnd);
  return 1;
}

int ClientIntroEnd() {
  Ccamera *c = Camera(1);
  const bool scriptDone = !c || !c->GetScript() || c->IsScriptFinished();
  if (!scriptDone && !KeyPressed(kKeySpace) && !KeyPressed(kClickCode)) return 1;
  if (c) c->StopScript();
  BuildHud();
  stopwatch.SetDuration(kCountdownSeconds);
  stopwatch.Reset();
  HideStatus();
  if (Cvehicle *v = LocalVehicle()) {
    v->held = 0;
    StartChaseMove(*v);
  }
  // No pause while the lamps count: the stopwatch would run on under it.
  // The countdown turns Escape back on when it ends, and so does a game
  // that ends during it (ResetClientState).
  EnableEscape(0);
  SetState(ClientCountdown);
  return 1;
}

int ClientCountdown() {
  UpdateCountdownLights(stopwatch);
  if (stopwatch.GetProgress() < 1.0) return 1;
  const u8 id = World().localPlayerId;
  ClientSend(&id, kMsgReady, 1);
  StopAllSounds();
  PlayLevelMusic();
  PlayGoBeep();
  SetState(ClientWait);
  EnableEscape(1);
  return 1;
}

int ClientGameFrame() {
  Cworld &world = World();
  ++world.tick;
  PumpClientMessages();
  if (!StateIs(ClientGameFrame)) return 1;
  if (ClientWorldStep() == 4) return 1;
  world.UpdateWalls();
  world.UpdateTrailSegments();
  UpdateChaseCamera();
  UpdateHud();
  SendLocalPlayerState();
  SendClientQueue();
  return 1;
}

int ClientDeathMatchFrame() {
  Cworld &world = World();
  ++world.tick;
  ClientRespawnCheck();
  if (!StateIs(ClientDeathMatchFrame) && !StateIs(ClientGameFrame)) return 1;
  PumpClientMessages();
  if (!StateIs(ClientDeathMatchFrame) && !StateIs(ClientGameFrame)) return 1;
  if (ClientWorldStep() == 4) return 1;
  world.UpdateWalls();
  world.UpdateTrailSegments();
  UpdateChaseCamera();
  SendLocalPlayerState();
  // The board comes up once after a death and stays: the HUD is hidden only
  // once per death, and the chat line already ran in the respawn check, so
  // Enter opens it rather than opening and sending in one step. Shown before
  // the HUD's update, its texts are written in this same step.
  Cscoreboard &board = GetScoreboard();
  if (!board.IsShown() && localDied) board.Show(1);
  UpdateHud();
  SendClientQueue();
  return 1;
}

void ClientRespawnCheck() {
  Cworld &world = World();
  if (RoundSecondsLeft(GetGameSetup()->roundTime, world.tick) < 1) {
    ShowStatus("Round has completed!", kStatusBelowBoard);
    return;
  }
  Cvehicle *v = LocalVehicle();
  if (v && (KeyPressed(kKeyBoost) || KeyPressed(kClickCode))) {
    const u8 id = world.localPlayerId;
    ClientSend(&id, kMsgRespawn, 1);
    SetState(ClientGameFrame);
    RefitVehicle(*v);
    HideStatus();
    StartEngineSounds();
    BuildHud();
    GetScoreboard().Show(0);
    respawnPending = 1;
    localDied = 0;
  }
  if (v) v->ChatEntry(2);
}

int ClientSpawnWait() {
  HideSplash();
  if (Ccamera *c = Camera(1)) {
    c->SetPosition(Vec3(50, 10, 50), 1);
    c->SetDirection(Vec3(-1, -0.25f, -1), 1);
  }
  SetState(ClientDeathMatchFrame);
  EnableEscape(1);
  ShowStatus("Press BOOST to spawn", kStatusBelowBoard);
  return 1;
}

int ClientBetweenRounds() {
  GetScoreboard().Show(1);
  UpdateHudTexts();
  PumpClientMessages();
  return 1;
}

int ClientWorldStep() {
  Cworld &world = World();
  world.Update();
  const i32 mode = CurrentGameMode();
  u32 dead = 0;
  bool localSurvived = true;
  for (u32 i = 0; i < world.GetPlayerCount(); ++i) {
    Cvehicle *v = world.GetPlayer(i);
    if (!v->HasState(Cvehicle::kDead)) {
      if (static_cast<i32>(i) == world.localPlayerIndex) hudHiddenForDeath = 0;
      if (v->HasEvent(Cvehicle::kBoostOn)) {
        v->ShowTrail();
      } else {
        v->HideTrail();
      }
      continue;
    }
    ++dead;
    if (static_cast<i32>(i) == world.localPlayerIndex) {
      localSurvived = false;
      if (!respawnPending && !hudHiddenForDeath) {
        HideHud();
        hudHiddenForDeath = 1;
      }
    }
    if (!v->model2 || !v->model2->IsVisible()) {
      // A kill from a full shield never showed the bubble, so there is no
      // fade to wait for: the player goes back to the spawn wait at once
      // instead of riding a dead vehicle with no way to respawn.
      if (IsDeathMatchMode(mode) && v->HasState(Cvehicle::kControlledHere) && !respawnPending &&
          StateIs(ClientGameFrame)) {
        ClientSpawnWait();
      }
      continue;
    }
    const f32 alpha = v->model2->GetWireframeAlpha() - kBubbleFade;
    if (alpha > 0.0f) {
      v->model2->SetWireframeAlpha(alpha);
      continue;
    }
    v->model2->SetVisible(0);
    if (!v->HasState(Cvehicle::kControlledHere)) continue;
    if (IsLocalGameMode(mode)) {
      GetGameSetup()->localSurvived = 0;
      EndClientGame();
      return 4;
    }
    ClientSpawnWait();
  }
  if (IsLocalGameMode(mode) && world.GetPlayerCount() > 0 && dead + 1 >= world.GetPlayerCount()) {
    if (GetGame()) GetGame()->SetHookEnabled(0);
    GetGameSetup()->localSurvived = localSurvived ? 1 : 0;
    if (localSurvived) {
      EnterEndCamera();
    } else {
      EndClientGame();
    }
    return 4;
  }
  return 1;
}

void SendLocalPlayerState() {
  Cvehicle *v = LocalVehicle();
  if (!v) return;
  // A state goes by datagram, so it may be lost: a DeathMatch vehicle that is
  // alive sends it again now and then, and a lost turn heals at the next.
  ++stepsSinceState;
  const bool refresh =
      NetworkGame() && v->HasState(Cvehicle::kAlive) && stepsSinceState >= kStateRefreshSteps;
  if (!v->TakeState(Cvehicle::kSendState) && !refresh) return;
  stepsSinceState = 0;
  PlayerState state;
  WritePlayerState(*v, &state);
  u8 slot[kPlayerStateSlot];
  EncodePlayerState(state, slot);
  ClientSend(slot, kMsgPlayerState, kPlayerStateSlot);
}

void ReleaseLocalControls() {
  Cvehicle *v = LocalVehicle();
  if (!v || !v->HasState(Cvehicle::kAlive)) return;
  if (!v->HasEvent(Cvehicle::kTurnLeft) && !v->HasEvent(Cvehicle::kTurnRight) && !v->HasEvent(Cvehicle::kBoostOn))
    return;
  v->ClearEvent(Cvehicle::kTurnLeft | Cvehicle::kTurnRight);
  if (v->TakeEvent(Cvehicle::kBoostOn)) v->SetEvent(Cvehicle::kBoostOff);
  v->SetState(Cvehicle::kSendState);
}

int EnterEndCamera() {
  HideHud();
  // The engines fall silent under the level music while the camera circles.
  PauseGameSounds();
  stopwatch.SetDuration(0.25);
  stopwatch.Reset();
  endCameraStep = 0;
  if (Cvehicle *v = LocalVehicle()) {
    if (v->model) v->model->SetVisible(1);
  }
  SetState(ClientEndCamera);
  return 1;
}

int ClientEndCamera() {
  Cvehicle *v = LocalVehicle();
  Ccamera *c = Camera(1);
  if (v && c) c->SetDirection(v->position - c->GetPosition(), 1);
  if (stopwatch.GetProgress() < 1.0) return 1;
  if (endCameraStep >= 5 || !v) {
    EndClientGame();
    return 1;
  }
  if (endCameraStep < 4 && c) {
    const Vec3 side = Vec3Normalize(Vec3Cross(Vec3(0, 1, 0), v->heading));
    const Vec3 offsets[4] = {v->heading * -8.0f, side * 8.0f, side * -8.0f, v->heading * 8.0f};
    c->MoveTo(v->position + offsets[endCameraStep] + Vec3(0, 2, 0), 1.0, 0);
  }
  stopwatch.SetDuration(endCameraStep < 4 ? 0.75 : 1.0);
  stopwatch.Reset();
  ++endCameraStep;
  return 1;
}

void EndClientGame() { EndRound(&World(), GetHudBlock(), 0); }
