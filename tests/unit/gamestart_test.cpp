// Starting and ending games, and the game client's handling of what the
// server sends, on the headless game without a network connection: what
// the client would send is dropped, what it receives is handed to it as the
// message pump would.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Engine/sound/LoadSounds.h"
#include "Engine/sound/Sound.h"
#include "Game/data/LevelLoader.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Game/hud/Hud.h"
#include "Game/hud/MessageList.h"
#include "Game/hud/Scoreboard.h"
#include "Game/net/Protocol.h"
#include "Game/world/Players.h"
#include "Platform/random.h"
#include "unit/support/game_fixture.h"

namespace {

using GameStart = fixture::GameFixture;
using fixture::TestGameMode;

PlayerEntry BuiltIn(u8 character, u8 id) {
  PlayerEntry e;
  std::memset(&e, 0, sizeof(e));
  e.characterIndex = character;
  e.playerId = id;
  return e;
}

// Hands a message to the client as PumpClientMessages does.
int Deliver(i32 type, const std::vector<u8> &payload) {
  NetMessage m{type, static_cast<i32>(payload.size()), payload.empty() ? nullptr : const_cast<u8 *>(payload.data())};
  return HandleServerMessage(&m);
}

std::vector<u8> Roster(const char *level, const std::vector<PlayerEntry> &entries) {
  RosterMessage r;
  std::memset(&r, 0, sizeof(r));
  std::strcpy(r.levelName, level);
  r.count = static_cast<u8>(entries.size());
  for (u32 i = 0; i < entries.size(); ++i) {
    r.entries[i] = entries[i];
    r.scores[i] = ScoreTriple{entries[i].playerId, 0, 0};
  }
  std::vector<u8> b(kRosterSize);
  EncodeRoster(r, b.data());
  return b;
}

std::vector<u8> U32(u32 v) {
  std::vector<u8> b(4);
  EncodeU32Payload(v, b.data());
  return b;
}

std::vector<u8> State(u8 id, f32 x, f32 z) {
  std::vector<u8> b(kPlayerStateSlot);
  EncodePlayerState(PlayerState{x, z, 0, 1, 0, id, 1}, b.data());
  return b;
}

TEST_F(GameStart, ClientIgnoresEverythingBeforeItsSlotThenMirrorsTheRoster) {
  ASSERT_TRUE(ready);
  TestGameMode() = kModeInstantAction;
  Cworld &client = GetClientWorld();
  const auto roster = Roster("Euclidean Space", {BuiltIn(1, 0), BuiltIn(2, 8), BuiltIn(3, 9)});

  EXPECT_EQ(Deliver(kMsgRoster, roster), 0);
  EXPECT_EQ(client.GetPlayerCount(), 0u);
  EXPECT_EQ(Deliver(kMsgSlotAssigned, U32(9)), 0);  // no such slot
  EXPECT_EQ(client.localPlayerId, Cworld::kNoLocalPlayer);

  ASSERT_EQ(Deliver(kMsgSlotAssigned, U32(0)), 1);
  EXPECT_EQ(client.localPlayerId, 0);
  EXPECT_EQ(game->GetStateFunction(), ClientWait);
  ASSERT_EQ(Deliver(kMsgRoster, roster), 1);
  EXPECT_EQ(game->GetStateFunction(), ClientIntro);
  EXPECT_FALSE(client.spawnPoints.empty());
  ASSERT_EQ(client.GetPlayerCount(), 3u);
  // A leave before the round is kept until the next roster.
  ASSERT_EQ(Deliver(kMsgLeave, {9}), 1);
  EXPECT_EQ(client.GetPlayerCount(), 3u);
  ASSERT_EQ(Deliver(kMsgRoster, Roster("Euclidean Space", {BuiltIn(1, 0), BuiltIn(2, 8)})), 1);
  ASSERT_EQ(client.GetPlayerCount(), 2u);
  EXPECT_EQ(FindPlayerIndex(client, 9), -1);
  ASSERT_EQ(client.localPlayerIndex, 0);
  EXPECT_TRUE(client.GetPlayer(0)->HasState(Cvehicle::kControlledHere));
  EXPECT_TRUE(client.GetPlayer(1)->HasState(Cvehicle::kNetworkDriven));
  EXPECT_NE(client.GetPlayer(1)->model2, nullptr);  // the shield bubble

  // The local vehicle's own state, relayed back, is ignored; another's is applied.
  const Vec3 before = client.GetPlayer(0)->position;
  EXPECT_EQ(Deliver(kMsgPlayerState, State(0, 40, 40)), 1);
  EXPECT_EQ(Deliver(kMsgPlayerState, State(8, 30, -20)), 1);
  EXPECT_EQ(client.GetPlayer(0)->position.x, before.x);
  EXPECT_EQ(client.GetPlayer(1)->position.x, 30.0f);
  EXPECT_EQ(client.GetPlayer(1)->position.z, -20.0f);

  // A kill by the arena counts a death and no kill, and the feed names the wall.
  const u32 linesBefore = GetMessageList().GetCount();
  ASSERT_EQ(Deliver(kMsgDeath, {8, Cworld::kArenaKiller}), 1);
  ASSERT_EQ(GetMessageList().GetCount(), linesBefore + 1);
  EXPECT_EQ(std::string(GetMessageList().GetLine(linesBefore)->GetText()).rfind("WALL > ", 0), 0u);
  EXPECT_TRUE(client.GetPlayer(1)->HasState(Cvehicle::kDead));
  EXPECT_EQ(client.scores[1].deaths, 1u);
  EXPECT_EQ(client.scores[0].kills, 0u);
  // A wrong-sized death is dropped.
  EXPECT_EQ(Deliver(kMsgDeath, {0, 8, 0}), 0);
  EXPECT_EQ(client.scores[0].deaths, 0u);
}

TEST_F(GameStart, SpaceSkipsTheIntroductionAndTheCountdownSendsReady) {
  ASSERT_TRUE(ready);
  TestGameMode() = kModeCircuit;
  ASSERT_EQ(Deliver(kMsgSlotAssigned, U32(0)), 1);
  ASSERT_EQ(Deliver(kMsgRoster, Roster("World Space", {BuiltIn(0, 0)})), 1);
  game->SetStateFunction(ClientIntro);
  Step();
  EXPECT_EQ(game->GetStateFunction(), ClientIntroEnd);
  keys.pressed[0] = 57;
  Step();
  EXPECT_EQ(game->GetStateFunction(), ClientCountdown);
  EXPECT_EQ(GetHudBlock()->built, 1u);
  keys.pressed[0] = -1;
  // Three seconds of game steps, then the client waits for the server's 203.
  EXPECT_TRUE(StepUntil([&] { return game->GetStateFunction() == ClientWait; }, 200));
  ASSERT_EQ(Deliver(kMsgEnterRound, {0, 0, 0, 0, 44, 0, 0, 0}), 1);
  EXPECT_EQ(game->GetStateFunction(), ClientGameFrame);
  EXPECT_EQ(GetClientWorld().clientFlag, 1u);
  EXPECT_EQ(GetClientWorld().tick, 44u);
}

// The client alone in a Circuit race, led into it by the server's messages.
class RaceClient : public fixture::GameFixture {
 protected:
  void EnterRace() {
    ASSERT_EQ(Deliver(kMsgSlotAssigned, U32(0)), 1);
    ASSERT_EQ(Deliver(kMsgRoster, Roster("World Space", {BuiltIn(0, 0), BuiltIn(3, 8)})), 1);
    keys.pressed[0] = 57;  // Space skips the introduction
    ASSERT_TRUE(StepUntil([] { return GetGame()->GetStateFunction() == ClientCountdown; }, 10));
    keys.pressed[0] = -1;
    ASSERT_TRUE(StepUntil([] { return GetGame()->GetStateFunction() == ClientWait; }, 200));
    ASSERT_EQ(Deliver(kMsgEnterRound, {0, 0, 0, 0, 0, 0, 0, 0}), 1);
    ASSERT_EQ(GetGame()->GetStateFunction(), ClientGameFrame);
  }
};

TEST_F(RaceClient, TheScoreboardShowsWhileTabOrTheControllersTenthButtonIsHeld) {
  ASSERT_TRUE(ready);
  TestGameMode() = kModeCircuit;
  EnterRace();
  if (HasFatalFailure()) return;
  Cscoreboard &board = GetScoreboard();
  for (i32 key : {15, 2009}) {
    SCOPED_TRACE(key);
    Step();
    EXPECT_EQ(board.IsShown(), 0);
    keys.pressed[0] = key;
    Step();
    keys.pressed[0] = -1;
    Step();  // held
    EXPECT_EQ(board.IsShown(), 1);
    ASSERT_NE(board.nameText[1], nullptr);
    EXPECT_TRUE(board.nameText[1]->IsVisible());
    EXPECT_STRNE(board.nameText[0]->GetText(), "");  // the rows are written while it shows
    keys.released[0] = key;
    Step();
    keys.released[0] = -1;
    EXPECT_EQ(board.IsShown(), 0);
    EXPECT_FALSE(board.nameText[1]->IsVisible());
  }
}

u8 g_escape = 1;
void RecordEscape(u8 enabled) { g_escape = enabled; }

// The fixture's hooks with one more upcall.
template <typename Field, typename Value>
void AddHook(Field MenuHooks::*field, Value value) {
  MenuHooks hooks = GetMenuHooks();
  hooks.*field = value;
  SetMenuHooks(hooks);
}

TEST_F(RaceClient, EscapeCannotPauseTheCountdownAndPausesTheRace) {
  ASSERT_TRUE(ready);
  TestGameMode() = kModeInstantAction;
  AddHook(&MenuHooks::enableEscape, RecordEscape);
  ASSERT_EQ(Deliver(kMsgSlotAssigned, U32(0)), 1);
  ASSERT_EQ(Deliver(kMsgRoster, Roster("World Space", {BuiltIn(0, 0)})), 1);
  keys.pressed[0] = 57;
  ASSERT_TRUE(StepUntil([] { return GetGame()->GetStateFunction() == ClientCountdown; }, 10));
  keys.pressed[0] = -1;
  Step();
  EXPECT_EQ(g_escape, 0);
  ASSERT_TRUE(StepUntil([] { return GetGame()->GetStateFunction() == ClientWait; }, 200));
  EXPECT_EQ(g_escape, 1);
  AddHook(&MenuHooks::enableEscape, nullptr);
}

std::vector<u8> Hit(u8 id, u8 shield, u8 armour) {
  std::vector<u8> b(kHitSize);
  EncodeHit(HitMessage{shield, armour, id}, b.data());
  return b;
}

// A DeathMatch client joined as id 2 beside a computer driver, placed alive.
class DeathMatchClient : public fixture::GameFixture {
 protected:
  void Join() {
    TestGameMode() = kModeDeathMatch;
    GetGameSetup()->roundTime = 60;
    ASSERT_EQ(Deliver(kMsgSlotAssigned, U32(2)), 1);
    ASSERT_EQ(Deliver(kMsgRoster, Roster("Brindlemoor", {BuiltIn(4, 2), BuiltIn(5, 8)})), 1);
    Step();
    ASSERT_EQ(game->GetStateFunction(), ClientDeathMatchFrame);
  }
  void Spawn() {
    keys.pressed[0] = 200;  // boost
    Step();
    keys.pressed[0] = -1;
    ASSERT_EQ(game->GetStateFunction(), ClientGameFrame);
    SnapshotMessage snap;
    std::memset(&snap, 0, sizeof(snap));
    snap.count = 2;
    snap.states[0] = PlayerState{10, 10, 0, 1, 0, 2, 1};
    snap.states[1] = PlayerState{-40, 30, 1, 0, 0, 8, 1};
    snap.serverTick = 100;
    snap.roundLength = 60;
    std::vector<u8> b(kSnapshotSize);
    EncodeSnapshot(snap, b.data());
    ASSERT_EQ(Deliver(kMsgSnapshot, b), 1);
    Step();
    ASSERT_FALSE(GetClientWorld().GetPlayer(0)->HasState(Cvehicle::kDead));
  }
};

TEST_F(DeathMatchClient, AfterADeathTheBoardShowsItsRowsAndEnterOpensTheChatLine) {
  ASSERT_TRUE(ready);
  Join();
  if (HasFatalFailure()) return;
  Spawn();
  if (HasFatalFailure()) return;
  ASSERT_EQ(Deliver(kMsgDeath, {2, 8}), 1);
  ASSERT_TRUE(StepUntil([&] { return game->GetStateFunction() == ClientDeathMatchFrame; }, 101));
  Step();
  Step();
  Cscoreboard &board = GetScoreboard();
  EXPECT_EQ(board.IsShown(), 1);
  for (u32 row = 0; row < 2; ++row) {
    ASSERT_NE(board.nameText[row], nullptr);
    EXPECT_TRUE(board.nameText[row]->IsVisible()) << row;
    EXPECT_STRNE(board.nameText[row]->GetText(), "") << row;
    EXPECT_STRNE(board.killsText[row]->GetText(), "") << row;
    EXPECT_STRNE(board.deathsText[row]->GetText(), "") << row;
    EXPECT_STRNE(board.pingText[row]->GetText(), "") << row;
  }

  // Enter opens the chat line, and it stays open the next step.
  keys.pressed[0] = 28;
  Step();
  keys.pressed[0] = -1;
  EXPECT_EQ(keys.textEntry, 1);
  Step();
  EXPECT_EQ(keys.textEntry, 1);
  EXPECT_EQ(board.IsShown(), 1);
  keys.pressed[0] = 28;
  Step();
  keys.pressed[0] = -1;
  EXPECT_EQ(keys.textEntry, 0);
}

TEST_F(DeathMatchClient, TheDeathMessageCountsTheVictimsDeathAndCreditsTheKiller) {
  ASSERT_TRUE(ready);
  Join();
  if (HasFatalFailure()) return;
  Spawn();
  if (HasFatalFailure()) return;
  Cworld &world = GetClientWorld();
  const i32 local = FindPlayerIndex(world, 2), driver = FindPlayerIndex(world, 8);
  ASSERT_GE(local, 0);
  ASSERT_GE(driver, 0);
  struct Case {
    u8 victim, killer;
    u32 localKills, localDeaths, driverKills, driverDeaths;
  } cases[] = {
      {8, 2, 1, 0, 0, 1},    // the local player kills the computer driver
      {2, 255, 1, 1, 0, 1},  // the arena kills the local player: nobody scores
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "victim " << int(c.victim) << " killer " << int(c.killer));
    ASSERT_EQ(Deliver(kMsgDeath, {c.victim, c.killer}), 1);
    EXPECT_EQ(world.GetSlotScore(static_cast<u32>(local))->kills, c.localKills);
    EXPECT_EQ(world.GetSlotScore(static_cast<u32>(local))->deaths, c.localDeaths);
    EXPECT_EQ(world.GetSlotScore(static_cast<u32>(driver))->kills, c.driverKills);
    EXPECT_EQ(world.GetSlotScore(static_cast<u32>(driver))->deaths, c.driverDeaths);
  }
  // The board the dead player reads shows the kill and the death on its row.
  ASSERT_TRUE(StepUntil([&] { return game->GetStateFunction() == ClientDeathMatchFrame; }, 101));
  Step();
  Step();
  Cscoreboard &board = GetScoreboard();
  const i32 row = board.FindRow(static_cast<u32>(local));
  ASSERT_GE(row, 0);
  ASSERT_NE(board.killsText[row], nullptr);
  EXPECT_STREQ(board.killsText[row]->GetText(), "1");
  EXPECT_STREQ(board.deathsText[row]->GetText(), "1");
}

// Another driver's death is heard from where it died, playing, whether the
// local player races on or has died first (which pauses all else but the
// music). The game's own sound set, on OpenAL Soft's null output.
TEST_F(DeathMatchClient, AnotherDriversDeathIsHeardWhereItDied) {
  ASSERT_TRUE(ready);
  Csound sound(44100);
  SetSound(&sound);
  LoadSounds();
  struct Restore {
    ~Restore() { SetSound(nullptr); }
  } restore;
  Join();
  if (HasFatalFailure()) return;
  Spawn();
  if (HasFatalFailure()) return;
  const char *death = "sounds\\death3d.ogg";
  const struct {
    const char *name;
    bool localDiesFirst;
    f32 x, z;
  } cases[] = {
      {"the local player racing", false, -40, 30},
      {"the local player dead already", true, 25, -15},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The driver races at (x, z), by the server's word.
    ASSERT_EQ(Deliver(kMsgPlayerState, State(8, c.x, c.z)), 1);
    const Cvehicle *driver = GetClientWorld().GetPlayer(static_cast<u32>(FindPlayerIndex(GetClientWorld(), 8)));
    ASSERT_TRUE(driver->HasState(Cvehicle::kAlive));
    const Vec3 at = driver->position;
    if (c.localDiesFirst) {
      ASSERT_EQ(Deliver(kMsgDeath, {2, Cworld::kArenaKiller}), 1);
    }
    ASSERT_EQ(Deliver(kMsgDeath, {8, Cworld::kArenaKiller}), 1);
    const i32 channel = sound.GetChannel(death);
    ASSERT_GE(channel, 0) << "no voice for the death";
    EXPECT_FALSE(AudioGetChannelPaused(channel)) << "the death is not heard";
    EXPECT_EQ(AudioGetChannelVolume(channel), 150);
    f32 position[3], velocity[3];
    ASSERT_TRUE(AudioGetChannel3D(channel, position, velocity));
    EXPECT_EQ(Vec3(position[0], position[1], position[2]), at);
  }
}

TEST_F(DeathMatchClient, AHitOrARestoredArmourRedrawsTheDriversBar) {
  ASSERT_TRUE(ready);
  Join();
  if (HasFatalFailure()) return;
  Spawn();
  if (HasFatalFailure()) return;
  Cscoreboard &board = GetScoreboard();
  const i32 row = board.FindRow(1);  // the computer driver
  ASSERT_GE(row, 0);
  f32 full, height, hurt;
  board.bar[row]->GetSize(full, height);
  const Cvehicle *driver = GetClientWorld().GetPlayer(1);
  ASSERT_EQ(Deliver(kMsgHit, Hit(8, 0, static_cast<u8>(driver->armourMax / 2))), 1);
  board.bar[row]->GetSize(hurt, height);
  EXPECT_NEAR(hurt, full * static_cast<f32>(driver->armourMax / 2) / static_cast<f32>(driver->armourMax), 0.01f);
}

TEST_F(DeathMatchClient, APlayerWhoNeverSpawnedSeesTheBoardBetweenRounds) {
  ASSERT_TRUE(ready);
  Join();
  if (HasFatalFailure()) return;
  ASSERT_EQ(Deliver(kMsgRoundState, {0}), 1);
  ASSERT_EQ(game->GetStateFunction(), ClientBetweenRounds);
  Step();
  Step();
  Cscoreboard &board = GetScoreboard();
  EXPECT_EQ(board.IsShown(), 1);
  ASSERT_NE(board.background, nullptr);
  EXPECT_TRUE(board.background->IsVisible());
  ASSERT_NE(board.nameText[0], nullptr);
  EXPECT_STRNE(board.nameText[0]->GetText(), "");
}

TEST_F(DeathMatchClient, APlayerWhoComesOrGoesMidRoundGainsOrLosesItsRowOnTheBoardAtOnce) {
  ASSERT_TRUE(ready);
  Join();
  if (HasFatalFailure()) return;
  Spawn();
  if (HasFatalFailure()) return;
  // Killed: the board is up while the player waits to spawn again.
  ASSERT_EQ(Deliver(kMsgDeath, {2, 8}), 1);
  Cscoreboard &board = GetScoreboard();
  ASSERT_TRUE(StepUntil([&] { return board.IsShown() == 1; }, 200));

  // A joiner, then a computer driver added to fill the game: each comes
  // with the server's next roster and nobody dies meanwhile.
  std::vector<PlayerEntry> roster = {BuiltIn(4, 2), BuiltIn(5, 8)};
  for (const PlayerEntry &newcomer : {BuiltIn(6, 3), BuiltIn(7, 9)}) {
    SCOPED_TRACE(newcomer.playerId);
    roster.push_back(newcomer);
    ASSERT_EQ(Deliver(kMsgRoster, Roster("Brindlemoor", roster)), 1);
    Step();
    Step();
    for (u32 row = 0; row < roster.size(); ++row) {
      ASSERT_NE(board.nameText[row], nullptr);
      EXPECT_TRUE(board.nameText[row]->IsVisible()) << row;
      EXPECT_TRUE(board.bar[row]->IsVisible()) << row;
    }
    const i32 slot = FindPlayerIndex(GetClientWorld(), newcomer.playerId);
    ASSERT_GE(slot, 0);
    const i32 row = board.FindRow(static_cast<u32>(slot));
    ASSERT_GE(row, 0);
    const char *name = GetClientWorld().GetPlayer(static_cast<u32>(slot))->entry.name;
    EXPECT_STRNE(name, "");
    EXPECT_STREQ(board.nameText[row]->GetText(), name);
  }

  // The computer driver kills the joiner, which takes the driver to the top
  // of the board, and the joiner leaves: its row goes, and every player who
  // stays keeps one under its own name.
  ASSERT_EQ(Deliver(kMsgDeath, {3, 9}), 1);
  Step();
  Step();
  ASSERT_EQ(Deliver(kMsgLeave, {3}), 1);
  Step();
  Step();
  const Cworld &world = GetClientWorld();
  ASSERT_EQ(world.GetPlayerCount(), 3u);
  std::multiset<std::string> shown, staying;
  for (u32 row = 0; row < Cscoreboard::kRows; ++row) {
    if (board.nameText[row] && board.nameText[row]->IsVisible()) shown.insert(board.nameText[row]->GetText());
  }
  for (u32 slot = 0; slot < world.GetPlayerCount(); ++slot) {
    const char *name = world.GetPlayer(slot)->entry.name;
    staying.insert(name);
    const i32 row = board.FindRow(slot);
    EXPECT_GE(row, 0) << name << " has no row";
    if (row >= 0) {
      EXPECT_STREQ(board.nameText[row]->GetText(), name);
    }
  }
  EXPECT_EQ(shown, staying);
}

std::vector<u8> PingResult(u32 id, f32 ms) {
  std::vector<u8> b(kPingResultSize);
  EncodePingResult(PingResultMessage{id, ms}, b.data());
  return b;
}

// Each player's figure, as the server measured it, is on the board whatever
// came first: one heard before the first roster (not yet in a round) or
// before the roster that brings its player shows once the player is there.
// A player who leaves takes its figure along: whoever next has its id
// starts without one.
TEST_F(DeathMatchClient, EachFigureTheServerMeasuredIsOnTheBoardWhateverCameFirst) {
  ASSERT_TRUE(ready);
  TestGameMode() = kModeDeathMatch;
  GetGameSetup()->roundTime = 60;
  ASSERT_EQ(Deliver(kMsgSlotAssigned, U32(2)), 1);
  // The host's player and this one, measured while the join went on.
  Deliver(kMsgPingResult, PingResult(0, 713));
  Deliver(kMsgPingResult, PingResult(2, 41));
  std::vector<PlayerEntry> roster = {BuiltIn(1, 0), BuiltIn(4, 2), BuiltIn(5, 8)};
  ASSERT_EQ(Deliver(kMsgRoster, Roster("Brindlemoor", roster)), 1);
  Step();
  // A joiner's first figure, overtaking the roster that brings it.
  Deliver(kMsgPingResult, PingResult(3, 163));
  roster.push_back(BuiltIn(6, 3));
  ASSERT_EQ(Deliver(kMsgRoster, Roster("Brindlemoor", roster)), 1);
  Step();

  Cworld &world = GetClientWorld();
  Cscoreboard &board = GetScoreboard();
  board.Show(1);
  board.UpdateTexts();
  board.UpdateTexts();  // the first only ends the wait after a fill
  const struct {
    u8 id;
    const char *shown;
  } figures[] = {{0, "713"}, {2, " 41"}, {3, "163"}, {8, "  0"}};
  for (const auto &f : figures) {
    SCOPED_TRACE(static_cast<int>(f.id));
    const i32 slot = FindPlayerIndex(world, f.id);
    ASSERT_GE(slot, 0);
    const i32 row = board.FindRow(static_cast<u32>(slot));
    ASSERT_GE(row, 0);
    EXPECT_STREQ(board.pingText[row]->GetText(), f.shown);
  }

  // Player 3 leaves; the next player in its slot has no figure yet.
  ASSERT_EQ(Deliver(kMsgLeave, {3}), 1);
  roster.back() = BuiltIn(7, 3);
  ASSERT_EQ(Deliver(kMsgRoster, Roster("Brindlemoor", roster)), 1);
  const i32 slot = FindPlayerIndex(world, 3);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(world.GetPlayer(static_cast<u32>(slot))->characterIndex, 7u);
  EXPECT_EQ(world.GetPlayer(static_cast<u32>(slot))->ping, 0u);
}

TEST_F(GameStart, DeathMatchRespawnIsRefusedOnceTheRoundIsOver) {
  ASSERT_TRUE(ready);
  TestGameMode() = kModeDeathMatch;
  GetGameSetup()->roundTime = 10;
  ASSERT_EQ(Deliver(kMsgSlotAssigned, U32(2)), 1);
  ASSERT_EQ(Deliver(kMsgRoster, Roster("Brindlemoor", {BuiltIn(4, 2)})), 1);
  EXPECT_EQ(game->GetStateFunction(), ClientSpawnWait);
  EXPECT_EQ(GetClientWorld().clientFlag, 1u);
  Step();
  EXPECT_EQ(game->GetStateFunction(), ClientDeathMatchFrame);

  keys.pressed[0] = 200;  // boost
  GetClientWorld().tick = 10 * 60;
  Step();
  EXPECT_EQ(game->GetStateFunction(), ClientDeathMatchFrame);
  GetClientWorld().tick = 10 * 60 - 61;  // a second and a step left
  Step();
  EXPECT_EQ(game->GetStateFunction(), ClientGameFrame);
  keys.pressed[0] = -1;

  // Placed by the server, then killed outright: its shield bubble fades
  // where it died (at most 100 steps), then back to the spawn wait.
  SnapshotMessage snap;
  std::memset(&snap, 0, sizeof(snap));
  snap.count = 1;
  snap.states[0] = PlayerState{10, 10, 0, 1, 0, 2, 1};
  snap.serverTick = 100;
  snap.roundLength = 10;
  std::vector<u8> b(kSnapshotSize);
  EncodeSnapshot(snap, b.data());
  ASSERT_EQ(Deliver(kMsgSnapshot, b), 1);
  Step();
  EXPECT_EQ(game->GetStateFunction(), ClientGameFrame);
  EXPECT_FALSE(GetClientWorld().GetPlayer(0)->HasState(Cvehicle::kDead));
  ASSERT_EQ(Deliver(kMsgDeath, {2, Cworld::kArenaKiller}), 1);
  const C3dObject *bubble = GetClientWorld().GetPlayer(0)->model2;
  ASSERT_NE(bubble, nullptr);
  Step();
  EXPECT_TRUE(bubble->IsVisible());
  EXPECT_EQ(game->GetStateFunction(), ClientGameFrame);
  EXPECT_TRUE(StepUntil([&] { return game->GetStateFunction() == ClientDeathMatchFrame; }, 101));
  EXPECT_FALSE(bubble->IsVisible());
}

// The server's place for the local driver is what this client told it a
// moment ago. A snapshot sent for someone else's spawn must not put the
// driver back there: it would drive again over the stretch its trail has
// just walled, and the server, told so, would find it behind its own walls.
TEST_F(GameStart, ASnapshotPlacesTheLocalDriverOnlyWhenTheServerSpawnsIt) {
  ASSERT_TRUE(ready);
  TestGameMode() = kModeDeathMatch;
  GetGameSetup()->roundTime = 60;
  ASSERT_EQ(Deliver(kMsgSlotAssigned, U32(2)), 1);
  ASSERT_EQ(Deliver(kMsgRoster, Roster("Brindlemoor", {BuiltIn(4, 2), BuiltIn(5, 3)})), 1);
  Step();
  keys.pressed[0] = 200;  // boost
  Step();
  keys.pressed[0] = -1;
  ASSERT_EQ(game->GetStateFunction(), ClientGameFrame);
  auto snapshot = [](f32 z) {
    SnapshotMessage snap;
    std::memset(&snap, 0, sizeof(snap));
    snap.count = 2;
    snap.states[0] = PlayerState{10, z, 0, 1, 0, 2, 1};
    snap.states[1] = PlayerState{-10, -10, 0, 1, 0, 3, 1};
    snap.serverTick = 100;
    snap.roundLength = 60;
    std::vector<u8> b(kSnapshotSize);
    EncodeSnapshot(snap, b.data());
    return b;
  };
  // The respawn: placed where the server put it.
  ASSERT_EQ(Deliver(kMsgSnapshot, snapshot(10)), 1);
  const Cvehicle *own = GetClientWorld().GetPlayer(static_cast<u32>(GetClientWorld().localPlayerIndex));
  EXPECT_EQ(own->position.z, 10.0f);
  EXPECT_TRUE(own->HasState(Cvehicle::kAlive));
  for (int k = 0; k < 60; ++k) Step();
  const Vec3 driven = own->position;
  ASSERT_GT(driven.z, 20.0f);
  // The next player spawns; the server's word on this driver is older.
  ASSERT_EQ(Deliver(kMsgSnapshot, snapshot(driven.z - 8)), 1);
  EXPECT_EQ(own->position.x, driven.x);
  EXPECT_EQ(own->position.z, driven.z);
  EXPECT_TRUE(own->HasState(Cvehicle::kAlive));
}

TEST_F(GameStart, StartLocalGameFallsBackToTheFirstLevelAndFillsTheServerWorld) {
  ASSERT_TRUE(ready);
  TestGameMode() = kModeInstantAction;
  std::strcpy(GetGameSetup()->levelName, "No Such Arena");
  GetGameSetup()->driverCount = 7;
  GetGameSetup()->localCharacter = 2;
  ASSERT_EQ(StartLocalGame(), 1);
  Cworld &server = GetServerWorld();
  EXPECT_EQ(server.GetPlayerCount(), 7u);
  EXPECT_EQ(game->GetStateFunction(), ClientConnect);
  EXPECT_EQ(game->GetNetworkHook(), StartServer);
  EXPECT_EQ(game->IsHookEnabled(), 1u);
  const size_t spawns = server.spawnPoints.size();
  RemoveAllPlayers(server);
  server.Empty();
  server.SetFlags(Cworld::kServerWorld);
  ASSERT_EQ(LoadLevel(&server, levels->levels[0].data), 1);
  EXPECT_EQ(server.spawnPoints.size(), spawns);

  GetGameSetup()->driverCount = 8;  // no room for the local player
  EXPECT_EQ(StartLocalGame(), 0);
  EXPECT_TRUE(boxes.Saw("ERROR: Failure to InitRandPlayers()"));
}

int g_failedStarts = 0;
int FailedStartReturn() {
  ++g_failedStarts;
  return 1;
}

// Every way a start can fail shows its box once and hands over to the
// menus' way back, with nothing of the start left running.
TEST_F(GameStart, AStartThatCannotGoOnShowsItsBoxOnceAndGoesBackToTheMenus) {
  ASSERT_TRUE(ready);
  AddHook(&MenuHooks::failedStartReturn, FailedStartReturn);
  GetGameSetup()->localCharacter = 0;
  const std::vector<LevelInfo> shipped = levels->levels;  // as it was read
  struct Case {
    const char *name;
    i32 mode;
    StateFunction starter;
    std::function<void()> spoil;
    std::vector<std::string> boxes;  // each once
  };
  const std::string missing = "ERROR: Level data not found.", noLevel = "ERROR: Game cannot load level..";
  const Case cases[] = {
      {"missing level file", kModeInstantAction, StartLocalGame,
       [this] { std::strcpy(levels->levels[0].data, "no_such_level.txt"); }, {missing, noLevel}},
      {"empty levels list", kModeInstantAction, StartLocalGame, [this] { levels->levels.clear(); }, {noLevel}},
      {"too many drivers", kModeInstantAction, StartLocalGame, [] { GetGameSetup()->driverCount = 8; },
       {"ERROR: Failure to InitRandPlayers()"}},
      {"hosting a missing level", kModeDeathMatch, StartHostGame,
       [this] {
         std::strcpy(levels->levels[0].data, "no_such_level.txt");
         GetGameSetup()->port = FindFreeLoopbackPortPair();
         SetDeathMatchScope(ServerScope::Loopback);
       },
       {missing, noLevel}},
      {"hosting on no port", kModeDeathMatch, StartHostGame, [] { GetGameSetup()->port = 0; },
       {"ERROR: Error in InitializeServer: bind(): port 0 is not one from 1 to 65534"}},
      {"a circuit race on a missing level", kModeCircuit, [] { return StartNextCircuitRound(GetCircuitStandings()); },
       [this] { std::strcpy(levels->levels[0].data, "no_such_level.txt"); }, {missing, noLevel}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    levels->levels = shipped;
    *GetGameSetup() = GameSetup{};
    GetGameSetup()->driverCount = 7;
    InitCircuit(GetCircuitStandings(), 4);
    TestGameMode() = c.mode;
    c.spoil();
    boxes.boxes.clear();
    g_failedStarts = 0;
    game->SetStateFunction(c.starter);
    for (int k = 0; k < 20; ++k) Step();
    EXPECT_EQ(boxes.boxes, c.boxes);
    EXPECT_EQ(game->GetStateFunction(), FailedStartReturn);
    EXPECT_EQ(g_failedStarts, 19);  // it ran at every step after the failed one
    EXPECT_EQ(game->IsHookEnabled(), 0u);
    EXPECT_EQ(GetServerWorld().GetPlayerCount(), 0u);
    EXPECT_FALSE(IsServerRunning());
  }
  AddHook(&MenuHooks::failedStartReturn, nullptr);
}

TEST_F(GameStart, CircuitPlaysTheLevelsInTurnAndStopsAfterItsLastRace) {
  ASSERT_TRUE(ready);
  TestGameMode() = kModeCircuit;
  GetGameSetup()->driverCount = 7;
  GetGameSetup()->localCharacter = 0;
  CircuitStandings *standings = GetCircuitStandings();
  const u32 levelCount = static_cast<u32>(levels->levels.size());
  ASSERT_GE(levelCount, 2u);
  InitCircuit(standings, levelCount + 1);
  std::vector<std::string> played;
  for (u32 race = 0; race < levelCount + 1; ++race) {
    ASSERT_EQ(StartNextCircuitRound(standings), 1) << race;
    played.push_back(GetGameSetup()->levelName);
    EXPECT_EQ(standings->deathsThisRound, 0u);
  }
  EXPECT_EQ(played.front(), levels->levels[0].name);
  EXPECT_EQ(played[1], levels->levels[1].name);
  EXPECT_EQ(played.back(), levels->levels[0].name);
  std::strcpy(GetGameSetup()->levelName, "unchanged");
  EXPECT_EQ(StartNextCircuitRound(standings), 0);
  EXPECT_STREQ(GetGameSetup()->levelName, "unchanged");
}

TEST_F(GameStart, InitCircuitDrawsSevenDistinctOpponents) {
  GetGameSetup()->localCharacter = 5;
  CircuitStandings *standings = GetCircuitStandings();
  for (u32 seed = 1; seed <= 20; ++seed) {
    GameSrand(seed);
    standings->slots[3].score = 99;
    InitCircuit(standings, 3);
    EXPECT_EQ(standings->roundCount, 3u);
    EXPECT_EQ(standings->currentRound, 0u);
    EXPECT_EQ(standings->slots[0].characterIndex, 5);
    std::set<i32> seen;
    for (const CircuitSlot &slot : standings->slots) {
      EXPECT_EQ(slot.score, 0u);
      EXPECT_GE(slot.characterIndex, 0);
      EXPECT_LT(slot.characterIndex, static_cast<i32>(characters->characters.size()));
      seen.insert(slot.characterIndex);
    }
    EXPECT_EQ(seen.size(), 8u) << seed;
  }
}

TEST_F(GameStart, CircuitRaceEndPaysTheSurvivorsInPlayerOrder) {
  ASSERT_TRUE(ready);
  TestGameMode() = kModeCircuit;
  GetGameSetup()->driverCount = 7;
  GetGameSetup()->localCharacter = 0;
  CircuitStandings *standings = GetCircuitStandings();
  InitCircuit(standings, 1);
  ASSERT_EQ(StartNextCircuitRound(standings), 1);
  Cworld &server = GetServerWorld();
  ASSERT_EQ(server.GetPlayerCount(), 7u);
  // Five alive: slots 0, 2, 3, 5, 6.
  for (u32 i = 0; i < 7; ++i) {
    Cvehicle *v = server.GetPlayer(i);
    const bool alive = i != 1 && i != 4;
    v->state = alive ? Cvehicle::kAlive : Cvehicle::kDead;
  }
  std::vector<i32> character(7);
  for (u32 i = 0; i < 7; ++i) character[i] = static_cast<i32>(server.GetPlayer(i)->characterIndex);
  EndRound(&GetClientWorld(), nullptr, 0);
  auto scoreOf = [&](i32 c) {
    for (const CircuitSlot &s : standings->slots)
      if (s.characterIndex == c) return s.score;
    return 9999u;
  };
  EXPECT_EQ(scoreOf(character[0]), 2500u);
  EXPECT_EQ(scoreOf(character[2]), 1500u);
  EXPECT_EQ(scoreOf(character[3]), 500u);
  EXPECT_EQ(scoreOf(character[1]), 0u);
  EXPECT_EQ(scoreOf(character[5]), 0u);
  EXPECT_EQ(game->GetStateFunction(), fixture::TestMenus);
  EXPECT_EQ(server.GetPlayerCount(), 0u);
  EXPECT_EQ(game->IsHookEnabled(), 0u);
}

TEST_F(GameStart, DeathMatchWinnerNeedsAClearLeadAndAKill) {
  Cworld &server = GetServerWorld();
  for (u32 k = 0; k < 3; ++k) {
    Cvehicle *v = new Cvehicle;
    v->playerId = k;
    ASSERT_GE(server.AddPlayer(v), 0);
  }
  struct Case {
    ScoreTriple a, b, c;
    i32 winner;
  };
  const Case cases[] = {
      {{0, 2, 1}, {1, 3, 5}, {2, 1, 0}, 1},  // most kills
      {{0, 3, 2}, {1, 3, 1}, {2, 0, 0}, 1},  // equal kills, fewer deaths
      {{0, 3, 1}, {1, 3, 1}, {2, 0, 0}, -1},  // a tie at the top
      {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, -1},  // nobody killed anyone
      {{0, 2, 1}, {1, 2, 1}, {2, 3, 0}, 2},   // a tie overtaken by a clear lead
      {{0, 1, 0}, {1, 2, 0}, {2, 2, 0}, -1},  // the leader tied by a later player
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    server.scores[0] = c.a;
    server.scores[1] = c.b;
    server.scores[2] = c.c;
    EXPECT_EQ(ReportMatchResults(), c.winner);
  }
}

TEST_F(GameStart, DeathMatchNextRoundRestartsTheHostOrRejoins) {
  ASSERT_TRUE(ready);
  TestGameMode() = kModeDeathMatch;
  game->SetStateFunction(ClientDeathMatchFrame);
  game->SetHookEnabled(1);
  EndRound(&GetClientWorld(), nullptr, 1);
  EXPECT_EQ(game->GetStateFunction(), StartHostGame);
  EXPECT_EQ(game->IsHookEnabled(), 0u);

  game->SetStateFunction(ClientDeathMatchFrame);
  EndRound(&GetClientWorld(), nullptr, 1);
  EXPECT_EQ(game->GetStateFunction(), RejoinNextRound);

  game->SetStateFunction(ClientDeathMatchFrame);
  EndRound(&GetClientWorld(), nullptr, 0);
  EXPECT_EQ(game->GetStateFunction(), ClientDeathMatchFrame);
}

}  // namespace
