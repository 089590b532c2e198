// Whole games through the network layer on 127.0.0.1: Instant Action and
// Circuit races started as the menus start them, run by the game object's own
// tick on the settable clock until EndRound has taken them down; and a DeathMatch
// host with a second client joining and leaving. Ports are found free at
// run time; waits for loopback delivery are short and bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Network/Network.h"
#include "Engine/graphics/Graphics.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/client/GameClient.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/PartsData.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Game/hud/Hud.h"
#include "Game/net/Protocol.h"
#include "Game/server/GameServer.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Network/Framing.h"
#include "Network/MasterServer.h"
#include "Platform/clock.h"
#include "Platform/net.h"
#include "Platform/random.h"
#include "unit/support/game_fixture.h"
#include "unit/support/liveness.h"
#include "unit/support/raw_client.h"

namespace fs = std::filesystem;

namespace {

using GameFlow = fixture::GameFixture;
using fixture::RawClient;
using fixture::TestMenus;

TEST_F(GameFlow, InstantActionRaceRunsThroughServerAndClientToItsEnd) {
  ASSERT_TRUE(ready);
  fixture::TestGameMode() = kModeInstantAction;
  keys.pressed[0] = 57;  // Space skips the introduction
  GameSetup *setup = GetGameSetup();
  std::strcpy(setup->levelName, "WORLD space");  // any letter case finds it
  setup->driverCount = 7;
  setup->roundTime = 5;
  setup->localCharacter = 0;
  game->SetStateFunction(StartLocalGame);

  Cworld &client = GetClientWorld();
  Cworld &server = GetServerWorld();
  // Connect, join, roster and level, the skipped introduction, the countdown.
  ASSERT_TRUE(StepUntilDelivered([] { return GetGame()->GetStateFunction() == ClientGameFrame; }))
      << (boxes.boxes.empty() ? "" : boxes.boxes.front());
  EXPECT_EQ(server.GetPlayerCount(), 8u);
  EXPECT_EQ(client.GetPlayerCount(), 8u);
  EXPECT_EQ(client.localPlayerId, 0);
  ASSERT_GE(client.localPlayerIndex, 0);
  EXPECT_TRUE(client.GetPlayer(static_cast<u32>(client.localPlayerIndex))->HasState(Cvehicle::kControlledHere));
  EXPECT_EQ(game->GetNetworkHook(), ServerTick);
  EXPECT_EQ(client.spawnPoints.size(), server.spawnPoints.size());

  // What the frames drew stood where the game put it: the arena (made with
  // empty bounds when the level loaded), the hulls, their shield bubbles and
  // boost images all have their bounds in the world, or the camera's culling
  // would drop them as soon as the arena's centre left the view.
  for (u32 k = 0; k < 30; ++k) Step();
  // Steps of 17 ms leave the game a little behind each time; with the clock
  // held it catches up and draws a frame.
  const u32 framesBefore = game->TakeRenderFrames();
  for (u32 k = 0; k < 200; ++k) game->Tick();
  ASSERT_GT(game->TakeRenderFrames() + framesBefore, 0u);
  // List 0: the arena, the client world's hulls and the server world's
  // hidden ones; list 1, drawn after it: the translucent shield bubbles and
  // boost images.
  EXPECT_EQ(graphics.GetObjects().Get3dObjectCount(0), 1u + 8u + 8u);
  EXPECT_EQ(graphics.GetObjects().Get3dObjectCount(1), 8u * (1u + Cvehicle::kBoostImageCount));
  for (i32 list : {0, 1}) {
    for (const C3dObject &object : graphics.GetObjects().GetList(list)) EXPECT_GT(object.GetWorldSphereRadius(), 0.0f);
  }
  const Cvehicle *local = client.GetPlayer(static_cast<u32>(client.localPlayerIndex));
  const Mat4 &placed = local->model->GetWorldMatrix();
  EXPECT_EQ(Vec3(placed.m[3][0], placed.m[3][1], placed.m[3][2]), local->position);

  // The race: drivers move in both worlds, and the server's verdicts reach
  // the client as deaths and scores (a driver's, or the local player's, whose
  // death ends the race once its bubble has faded).
  const Vec3 start = client.GetPlayer(1)->position;
  bool moved = false, deathSeen = false;
  const u32 bound = 5 * 60 + 1800 + 600;
  for (u32 k = 0; k < bound && fixture::MenusShown() == 0; ++k) {
    Step();
    if (client.GetPlayerCount() == 8) {
      moved = moved || Vec3Length(client.GetPlayer(1)->position - start) > 5.0f;
      for (u32 i = 0; i < client.GetPlayerCount(); ++i) {
        const Cvehicle *v = client.GetPlayer(i);
        if (v->HasState(Cvehicle::kDead) && client.scores[i].deaths == 1) deathSeen = true;
      }
    }
  }
  EXPECT_TRUE(moved);
  EXPECT_TRUE(deathSeen);

  // EndRound took it all down and handed over to the menus.
  EXPECT_EQ(game->GetStateFunction(), TestMenus);
  EXPECT_EQ(game->IsHookEnabled(), 0u);
  EXPECT_EQ(game->GetNetworkHook(), nullptr);
  EXPECT_EQ(client.GetPlayerCount(), 0u);
  EXPECT_EQ(server.GetPlayerCount(), 0u);
  EXPECT_FALSE(IsServerRunning());
  EXPECT_EQ(client.localPlayerId, Cworld::kNoLocalPlayer);
  EXPECT_EQ(graphics.GetObjects().Get3dObjectCount(0), 0u);
  EXPECT_EQ(graphics.GetObjects().Get3dObjectCount(1), 0u);
  EXPECT_EQ(GetClientStatusText(), nullptr);  // went with 2D layer 1
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

int StartCircuitRace() { return StartNextCircuitRound(GetCircuitStandings()); }

f32 Apart(const Vec3 &a, const Vec3 &b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Wherever the server has the player's vehicle alive, it and the head of its
// trail stand where the client drew them, for `bound` steps or until `over`.
// The server hears where the client drew it a step or a few later, so each
// of the server's places is looked for among the places the client drew it
// alive up to half a second before it (from the outset, before the first
// step, on) and up to `ahead` steps after it: 0 where the client sets off
// first, more where the server may set the vehicle off before the client
// hears of it. Near the end, where the drawn ones run out, it is not judged.
// The steps judged are added to *judged.
template <typename StepFn, typename Over>
void ExpectDrawnWhereRaced(StepFn step, const Cvehicle &mine, const Cvehicle &twin, u32 bound, u32 ahead, Over over,
                           u32 *judged = nullptr) {
  struct Places {
    bool drawn = false, raced = false;
    Vec3 drawnAt, drawnTrail, racedAt, racedTrail;
  };
  std::vector<Places> steps;
  for (u32 k = 0; k <= bound && !over(); ++k) {
    if (k > 0) step();
    if (over()) break;
    Places p;
    if (mine.HasState(Cvehicle::kAlive)) {
      ASSERT_TRUE(mine.trail.IsActive() && mine.trail.GetPointCount() > 0) << "no trail behind the drawn vehicle";
      p.drawn = true;
      p.drawnAt = mine.position;
      p.drawnTrail = mine.trail.GetPoint(0).position;
    }
    if (twin.HasState(Cvehicle::kAlive)) {
      ASSERT_TRUE(twin.trail.IsActive() && twin.trail.GetPointCount() > 0);
      p.raced = true;
      p.racedAt = twin.position;
      p.racedTrail = twin.trail.GetPoint(0).position;
    }
    steps.push_back(p);
  }
  const size_t behind = 30;
  size_t drawnEnd = 0;
  for (size_t k = 0; k < steps.size(); ++k) {
    if (steps[k].drawn) drawnEnd = k + 1;
  }
  for (size_t k = 0; k + ahead < drawnEnd; ++k) {
    if (!steps[k].raced) continue;
    f32 nearest = 1e9f;
    for (size_t j = k > behind ? k - behind : 0; j <= k + ahead; ++j) {
      if (!steps[j].drawn) continue;
      nearest = std::min(nearest, std::max(Apart(steps[j].drawnAt, steps[k].racedAt),
                                           Apart(steps[j].drawnTrail, steps[k].racedTrail)));
    }
    ASSERT_LT(nearest, 0.01f) << "after " << k << " steps: raced at " << steps[k].racedAt.x << ","
                              << steps[k].racedAt.z << ", drawn at " << steps[k].drawnAt.x << ","
                              << steps[k].drawnAt.z;
    if (judged) ++*judged;
  }
}

// The player's vehicle is raced by the server and drawn by the client: from
// the green on, the two must be one vehicle, standing where the server
// started it, with the trail it lays, in every race the menus start: the
// first, one tried again, and each round of a circuit. The start is the one
// the spawn rotation gives it after the computer drivers': a race tried
// again goes on with the rotation where the last left it, so the player gets
// another start than last time; a circuit round begins the rotation anew on
// its arena.
TEST_F(GameFlow, TheLocalVehicleStartsAndRacesWhereTheServerRacesIt) {
  ASSERT_TRUE(ready);
  keys.pressed[0] = 57;  // Space skips the introduction
  GameSetup *setup = GetGameSetup();
  setup->driverCount = 7;
  setup->roundTime = 45;
  setup->localCharacter = 0;
  // Where the player's start stands in the spawn rotation: wherever the
  // rotation stands (the first race of this test), where the race before
  // left it, or at the beginning.
  enum class Rotation { AsItStands, GoesOn, BeginsAgain };
  struct Race {
    const char *what;
    i32 mode;
    int (*start)();
    Rotation rotation;
  };
  // The menus start a race as the state function StartLocalGame (Race, Try
  // again) or call the next circuit round from a click.
  const Race races[] = {
      {"the first race", kModeInstantAction, StartLocalGame, Rotation::AsItStands},
      {"the race tried again", kModeInstantAction, StartLocalGame, Rotation::GoesOn},
      {"a circuit's first round", kModeCircuit, StartCircuitRace, Rotation::BeginsAgain},
      {"a circuit's second round", kModeCircuit, StartCircuitRace, Rotation::BeginsAgain},
  };
  Cworld &client = GetClientWorld();
  Cworld &server = GetServerWorld();
  u32 lastStart = 0;  // the spawn the player took in the race before
  for (const Race &race : races) {
    SCOPED_TRACE(race.what);
    fixture::TestGameMode() = race.mode;
    if (race.mode == kModeCircuit && GetCircuitStandings()->roundCount == 0) InitCircuit(GetCircuitStandings(), 2);
    std::strcpy(setup->levelName, "World Space");
    if (race.start == StartLocalGame) {
      game->SetStateFunction(StartLocalGame);
    } else {
      ASSERT_EQ(race.start(), 1);
    }
    // Until the client is ready the server's world stands still, its copy of
    // the player's vehicle on the start the server gave it.
    ASSERT_TRUE(StepUntilDelivered([] { return GetGame()->GetStateFunction() == ClientCountdown; }))
        << (boxes.boxes.empty() ? "" : boxes.boxes.front());
    ASSERT_GE(client.localPlayerIndex, 0);
    const Cvehicle *mine = client.GetPlayer(static_cast<u32>(client.localPlayerIndex));
    const i32 twinSlot = FindPlayerIndex(server, mine->playerId);
    ASSERT_GE(twinSlot, 0);
    const Cvehicle *twin = server.GetPlayer(static_cast<u32>(twinSlot));
    const Vec3 start = twin->position, startHeading = twin->heading;
    const u32 spawns = static_cast<u32>(server.spawnPoints.size());
    u32 taken = spawns;
    for (u32 k = 0; k < spawns; ++k) {
      if (Apart(server.spawnPoints[k].position, start) < 0.001f) taken = k;
    }
    ASSERT_LT(taken, spawns) << "not on a start: " << start.x << "," << start.z;
    // The drivers take the next ones of the rotation, the player the one after.
    const u32 drivers = static_cast<u32>(setup->driverCount);
    if (race.rotation == Rotation::GoesOn) {
      EXPECT_EQ(taken, (lastStart + 1 + drivers) % spawns) << "the start of the race before was " << lastStart;
    } else if (race.rotation == Rotation::BeginsAgain) {
      EXPECT_EQ(taken, drivers % spawns);
    }
    lastStart = taken;
    ASSERT_TRUE(StepUntilDelivered([] { return GetGame()->GetStateFunction() == ClientGameFrame; }));

    // At the green: on that start, facing its way, with a trail of its own.
    EXPECT_LT(Apart(mine->position, start), 0.001f) << "drawn at " << mine->position.x << "," << mine->position.z
                                                    << ", started at " << start.x << "," << start.z;
    EXPECT_GT(Vec3Dot(mine->heading, startHeading), 0.9999f);
    EXPECT_EQ(mine->trail.GetMaxPoints(), twin->trail.GetMaxPoints());
    EXPECT_EQ(mine->trail.GetOwner(), static_cast<i32>(mine->playerId));
    EXPECT_TRUE(mine->trail.IsActive());

    // Through the race the two stay one vehicle, the server's never ahead of
    // the one drawn; it ends by itself, the player leaving the wheel alone,
    // and EndRound takes the vehicles down as it hands over to the menus.
    // The client's first step tells the server where the vehicle set off; a
    // busy machine can take any number of steps to carry that across
    // loopback, so the race goes on once it has landed.
    bool setOff = false;
    auto step = [this, &setOff] {
      Step();
      if (setOff) return;
      setOff = true;
      const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (ServerIncoming().IsEmpty() && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ExpectDrawnWhereRaced(step, *mine, *twin, 45 * 60 + 1800, 0,
                          [&] { return game->GetStateFunction() == fixture::TestMenus; });
    if (HasFatalFailure()) return;
    ASSERT_EQ(game->GetStateFunction(), fixture::TestMenus) << "the race did not end";
  }
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

// In a DeathMatch the server places the player's vehicle when the player asks
// to spawn, and again after each death: from each spawn on, the client draws
// it on the place the server gave it, with a trail of its own, and the two
// stay one vehicle while it lives. Computer drivers spawn beside it, so
// snapshots about them arrive while it drives.
TEST_F(GameFlow, EachDeathMatchSpawnIsDrawnWhereTheServerPlacedIt) {
  ASSERT_TRUE(ready);
  ASSERT_TRUE(StartLoopbackDeathMatch(120, 3));
  Cworld &client = GetClientWorld();
  Cworld &server = GetServerWorld();
  ASSERT_TRUE(StepUntilDelivered([&] {
    return GetGame()->GetStateFunction() == ClientDeathMatchFrame && client.localPlayerIndex >= 0 &&
           FindPlayerIndex(server, client.localPlayerId) >= 0;
  }));
  const Cvehicle *mine = client.GetPlayer(static_cast<u32>(client.localPlayerIndex));
  const i32 twinSlot = FindPlayerIndex(server, mine->playerId);
  ASSERT_GE(twinSlot, 0);
  const Cvehicle *twin = server.GetPlayer(static_cast<u32>(twinSlot));
  for (const char *spawn : {"the first spawn", "the spawn after a death"}) {
    SCOPED_TRACE(spawn);
    ASSERT_FALSE(twin->HasState(Cvehicle::kAlive));
    keys.pressed[0] = 200;  // boost asks to be placed
    ASSERT_TRUE(StepUntil([] { return GetGame()->GetStateFunction() == ClientGameFrame; }, 60));
    keys.pressed[0] = -1;
    // From the request on: the server places it, the client hears of the
    // spawn a step or a few later and lets it go from there; left alone at
    // the wheel it drives on until something ends it.
    u32 judged = 0;
    ExpectDrawnWhereRaced([this] { Step(); }, *mine, *twin, 100 * 60, 30,
                          [&] { return GetGame()->GetStateFunction() == ClientDeathMatchFrame; }, &judged);
    if (HasFatalFailure()) return;
    EXPECT_GT(judged, 30u) << "it never raced";
    ASSERT_EQ(GetGame()->GetStateFunction(), ClientDeathMatchFrame) << "still alive";
  }
  EndRound(&client, nullptr, 0);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

// A player who asks to be placed and does not steer must have two seconds
// before anything ends it. Computer drivers race the arena from a fixed
// seed while the host's player and a joiner wait; then the joiner asks, the
// server places it by its own rule, and it drives straight on as the server
// moves a player that sends nothing. A rule that looked only around the
// spawn point put it in front of what ended it.
TEST_F(GameFlow, ASpawnedPlayerWhoDoesNotSteerLastsTwoSeconds) {
  ASSERT_TRUE(ready);
  struct Case {
    const char *what;
    u32 seed;
    u32 wait;  // steps the drivers race before the joiner asks
  };
  const Case cases[] = {
      {"a driver's wall across the way twenty units on", 218, 1800},
      {"a driver thirty units off that goes for the newcomer", 113, 2700},
  };
  Cworld &client = GetClientWorld();
  Cworld &server = GetServerWorld();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(StartLoopbackDeathMatch(300, 0));
    ASSERT_TRUE(StepUntilDelivered([&] {
      return GetGame()->GetStateFunction() == ClientDeathMatchFrame &&
             FindPlayerIndex(server, client.localPlayerId) >= 0;
    }));
    RawClient joiner;
    ASSERT_TRUE(joiner.Join(GetGameSetup()->port, "Joiner"));
    const u32 id = joiner.slot;
    ASSERT_TRUE(
        StepUntilDelivered([&] { return FindPlayerIndex(server, id) >= 0 && FindPlayerIndex(client, id) >= 0; }));
    auto lastWord = std::chrono::steady_clock::now();
    auto step = [&] {
      Step();
      joiner.Drain();
      if (std::chrono::steady_clock::now() - lastWord < std::chrono::milliseconds(500)) return;
      lastWord = std::chrono::steady_clock::now();
      joiner.SendFrame(kMsgKeepAlive, nullptr, 0);
    };

    // Both players wait while the top-up brings in the drivers, who race:
    // nothing either game sends while it waits changes the server's world.
    // The drivers' characters are drawn from the numbers the host's own game
    // also draws its smog from, as its steps come: each step of the top-up
    // draws from the seed.
    GetGameSetup()->driverCount = 7;
    for (u32 k = 0; k < c.wait; ++k) {
      if (server.GetPlayerCount() < Cworld::kMaxPlayers) GameSrand(c.seed + k);
      step();
    }
    ASSERT_EQ(server.GetPlayerCount(), Cworld::kMaxPlayers);

    // The joiner asks; its request is in the server's queue before the next
    // step, which places it.
    const i32 waiting = ServerIncoming().Count();
    const u8 ask = static_cast<u8>(id);
    ASSERT_TRUE(joiner.SendFrame(kMsgRespawn, &ask, 1));
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ServerIncoming().Count() <= waiting && std::chrono::steady_clock::now() < bound)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    step();
    const Cvehicle *placed = server.GetPlayer(static_cast<u32>(FindPlayerIndex(server, id)));
    ASSERT_TRUE(placed->HasState(Cvehicle::kAlive)) << "not placed";
    const Vec3 at = placed->position;
    u32 lasted = 0;
    while (lasted < 120 && placed->HasState(Cvehicle::kAlive)) {
      step();
      ++lasted;
    }
    EXPECT_TRUE(placed->HasState(Cvehicle::kAlive))
        << "ended after " << lasted << " steps by player " << static_cast<int>(placed->killerId) << ", placed near "
        << at.x << "," << at.z;
    // The host's game shows it racing too.
    const i32 shown = FindPlayerIndex(client, id);
    ASSERT_GE(shown, 0);
    if (placed->HasState(Cvehicle::kAlive)) {
      EXPECT_TRUE(client.GetPlayer(static_cast<u32>(shown))->HasState(Cvehicle::kAlive));
    }
    EndRound(&client, nullptr, 0);
  }
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

// Another program (a second copy of the game, a DeathMatch host) holding the
// port pair local games once all used does not keep a local race from starting.
TEST_F(GameFlow, LocalRaceStartsWhileAnotherProgramHoldsThePortsLocalGamesOnceUsed) {
  ASSERT_TRUE(ready);
  NetSocket heldTcp = NetOpenTcp(), heldUdp = NetOpenUdp(), heldNext = NetOpenUdp();
  // Whatever of the pair is already taken by someone else is held all the same.
  NetBind(heldTcp, NetAddress{kNetLoopback, 2000});
  NetListen(heldTcp, 1);
  NetBind(heldUdp, NetAddress{kNetLoopback, 2000});
  NetBind(heldNext, NetAddress{kNetLoopback, 2001});

  fixture::TestGameMode() = kModeInstantAction;
  keys.pressed[0] = 57;
  GameSetup *setup = GetGameSetup();
  std::strcpy(setup->levelName, "World Space");
  setup->driverCount = 1;
  setup->localCharacter = 0;
  game->SetStateFunction(StartLocalGame);
  EXPECT_TRUE(StepUntilDelivered([] { return GetGame()->GetStateFunction() == ClientGameFrame; }))
      << (boxes.boxes.empty() ? "" : boxes.boxes.front());
  EXPECT_NE(GetLocalGamePort(), 2000);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
  NetClose(heldTcp);
  NetClose(heldUdp);
  NetClose(heldNext);
}

// A master server on 127.0.0.1 that takes one request and keeps its text.
class FakeMasterServer {
 public:
  FakeMasterServer() {
    NetAddress at{};
    if (NetBind(listen, NetAddress{kNetLoopback, 0}) && NetListen(listen, 4) && NetLocalAddress(listen, &at)) {
      port = at.port;
    }
    NetSetReceiveTimeout(listen, 2000);
  }
  ~FakeMasterServer() { NetClose(listen); }
  std::string TakeRequest() {
    NetAddress peer{};
    NetSocket s = NetAccept(listen, &peer);
    if (s == kNoSocket) return "";
    NetSetReceiveTimeout(s, 2000);
    std::string text;
    char buffer[512];
    // The request ends with the body's "\r\n"; its sender then waits for us.
    while (text.find("action=") == std::string::npos || text.substr(text.size() - 2) != "\r\n") {
      const i32 n = NetRecv(s, buffer, sizeof(buffer));
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    const char reply[] = "HTTP/1.0 200 OK\r\n\r\n";
    NetSendAll(s, reply, sizeof(reply) - 1, 1000);
    NetShutdown(s);
    NetClose(s);
    return text;
  }
  NetSocket listen = NetOpenTcp();
  i32 port = 0;
};

TEST_F(GameFlow, DeathMatchHostSeesASecondPlayerJoinAndLeave) {
  ASSERT_TRUE(ready);
  FakeMasterServer master;
  ASSERT_GT(master.port, 0);
  SetMasterServer("127.0.0.1", master.port);
  ASSERT_TRUE(StartLoopbackDeathMatch());
  const GameSetup *setup = GetGameSetup();

  Cworld &client = GetClientWorld();
  Cworld &server = GetServerWorld();
  ASSERT_TRUE(StepUntilDelivered([] { return GetGame()->GetStateFunction() == ClientDeathMatchFrame; }));
  EXPECT_EQ(client.localPlayerId, 0);
  EXPECT_EQ(client.clientFlag, 1u);
  EXPECT_EQ(game->GetNetworkHook(), ServerTick);
  ASSERT_NE(GetClientStatusText(), nullptr);
  EXPECT_STREQ(GetClientStatusText()->GetText(), "Press BOOST to spawn");
  EXPECT_EQ(GetClientStatusText()->IsVisible(), 1);
  // The connecting picture came up and went once the player could spawn.
  C2dGraphic *splash = GetHudBlock()->splash;
  ASSERT_NE(splash, nullptr);
  char texture[64] = {};
  EXPECT_EQ(splash->GetTextureName(0, texture, sizeof(texture)), 1);
  EXPECT_STREQ(texture, "splash.png");
  EXPECT_EQ(splash->IsVisible(), 0);
  // The host announced itself.
  const std::string announcement = master.TakeRequest();
  EXPECT_NE(announcement.find("action=add"), std::string::npos) << announcement;
  EXPECT_NE(announcement.find("servername=Night"), std::string::npos) << announcement;
  EXPECT_NE(announcement.find("maxplayers=4"), std::string::npos) << announcement;

  RawClient other;
  ASSERT_TRUE(other.Join(setup->port, "Visitor"));
  EXPECT_EQ(other.slot, 1u);
  ASSERT_TRUE(StepUntilDelivered([&] { return client.GetPlayerCount() == 2; }));
  EXPECT_EQ(server.GetPlayerCount(), 2u);
  const i32 visitor = FindPlayerIndex(client, 1);
  ASSERT_GE(visitor, 0);
  // A built-in character arrives under the character's own name.
  EXPECT_EQ(client.GetPlayer(static_cast<u32>(visitor))->characterIndex, 3u);
  EXPECT_TRUE(client.GetPlayer(static_cast<u32>(visitor))->HasState(Cvehicle::kNetworkDriven));

  // A join of the wrong size is dropped; the waiting visitor asks to be
  // placed and the server puts it into the arena.
  const u8 garbage[3] = {1, 2, 3};
  ASSERT_TRUE(other.SendFrame(kMsgJoin, garbage, 3));
  u8 respawn = 1;
  ASSERT_TRUE(other.SendFrame(kMsgRespawn, &respawn, 1));
  ASSERT_TRUE(StepUntilDelivered(
      [&] {
        const i32 s = FindPlayerIndex(server, 1);
        return s >= 0 && server.GetPlayer(static_cast<u32>(s))->HasState(Cvehicle::kAlive);
      }));
  EXPECT_EQ(server.GetPlayerCount(), 2u);

  // The visitor leaves: the server drops it and the host's client follows.
  other.Close();
  ASSERT_TRUE(StepUntilDelivered([&] { return client.GetPlayerCount() == 1 && server.GetPlayerCount() == 1; }));
  EXPECT_EQ(FindPlayerIndex(client, 1), -1);
  EXPECT_EQ(client.localPlayerIndex, FindPlayerIndex(client, 0));

  // Leaving the game from here: nothing of it stays behind.
  EndRound(&client, nullptr, 0);
  EXPECT_EQ(client.GetPlayerCount(), 0u);
  EXPECT_EQ(server.GetPlayerCount(), 0u);
  EXPECT_FALSE(IsServerRunning());
  EXPECT_EQ(game->IsHookEnabled(), 0u);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
  StopMasterServerWorker();
  SetMasterServer(nullptr, 0);
}

int connectErrorShown = 0;
void CountConnectError() { ++connectErrorShown; }

TEST_F(GameFlow, ALostStateDatagramIsMadeGoodWithinAQuarterSecond) {
  ASSERT_TRUE(ready);
  ASSERT_TRUE(StartLoopbackDeathMatch());
  ASSERT_TRUE(StepUntil([] { return GetGame()->GetStateFunction() == ClientDeathMatchFrame; }, 600));
  keys.pressed[0] = 200;  // boost asks to be placed
  ASSERT_TRUE(StepUntil([] { return GetGame()->GetStateFunction() == ClientGameFrame; }, 60));
  keys.pressed[0] = -1;
  ASSERT_TRUE(StepUntil(
      [] {
        const i32 s = FindPlayerIndex(GetServerWorld(), 0);
        return s >= 0 && GetServerWorld().GetPlayer(static_cast<u32>(s))->HasState(Cvehicle::kAlive);
      },
      120));
  Cworld &client = GetClientWorld();
  Cworld &server = GetServerWorld();
  Cvehicle *mine = client.GetPlayer(static_cast<u32>(client.localPlayerIndex));
  Cvehicle *copy = server.GetPlayer(static_cast<u32>(FindPlayerIndex(server, 0)));
  for (int k = 0; k < 30; ++k) Step();

  // The player turns a quarter round; the datagram that says so is lost on
  // its way (taken out of the server's queue before the server sees it).
  mine->heading = Vec3(-mine->heading.z, mine->heading.y, mine->heading.x);
  mine->SetState(Cvehicle::kSendState);
  Step();
  bool lost = false;
  std::vector<NetMessage> others;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!lost && std::chrono::steady_clock::now() < deadline) {
    NetMessage m;
    if (!ServerIncoming().Pop(&m)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (m.type == kMsgPlayerState) {
      lost = true;
      NetFree(m.data);
    } else {
      others.push_back(m);
    }
  }
  for (NetMessage &m : others) ServerIncoming().Push(m.type, m.length, m.data, m.senders);
  ASSERT_TRUE(lost) << "the turn's state never went";
  const f32 agreeing = 0.999f;
  EXPECT_LT(Vec3Dot(copy->heading, mine->heading), agreeing) << "the server saw the turn anyway";

  // Nothing is pressed from here on: the client's own steady state makes it good.
  // The bound is in game steps; a busy machine may take longer than a step's
  // pause to carry a datagram across loopback, so each step waits a while for
  // whatever is on its way to land before the next one runs.
  u32 steps = 0;
  while (steps < 4 * kStateRefreshSteps && Vec3Dot(copy->heading, mine->heading) < agreeing) {
    Step();
    ++steps;
    const auto landed = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (ServerIncoming().IsEmpty() && std::chrono::steady_clock::now() < landed)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(Vec3Dot(copy->heading, mine->heading), agreeing) << "still out of step after " << steps << " steps";
  EXPECT_LE(steps, kStateRefreshSteps + 1);
  RecordProperty("steps_to_heal", static_cast<int>(steps));
  EndRound(&client, nullptr, 0);
}

TEST_F(GameFlow, AHeldGameThreadCostsNobodyTheirConnectionAndASilentJoinerIsLetGo) {
  ASSERT_TRUE(ready);
  // Short figures on the wall clock: the host's game thread is held here
  // for real, far longer than a peer may stay silent.
  const NetLiveness quick = fixture::QuickLiveness();
  SetNetLiveness(quick);
  connectErrorShown = 0;
  MenuHooks hooks = GetMenuHooks();
  hooks.showConnectError = CountConnectError;
  SetMenuHooks(hooks);
  // The game's clock runs a step ahead at each of the test's quick steps, so
  // the seconds of silence waited through on the wall clock may be minutes of
  // game time: the round must outlast them.
  ASSERT_TRUE(StartLoopbackDeathMatch(900));
  Cworld &client = GetClientWorld();
  Cworld &server = GetServerWorld();
  ASSERT_TRUE(StepUntil([] { return GetGame()->GetStateFunction() == ClientDeathMatchFrame; }, 600));

  // A joiner whose network answers, as a game's does while its own game
  // thread is busy.
  RawClient joiner;
  ASSERT_TRUE(joiner.Join(GetGameSetup()->port, "Busy"));
  ASSERT_TRUE(StepUntilDelivered([&] { return server.GetPlayerCount() == 2 && FindPlayerIndex(client, 1) >= 0; }));
  fixture::KeepTalking voice(quick.keepAliveMs, [&joiner] { joiner.SendFrame(kMsgKeepAlive, nullptr, 0); });

  // The host's game thread is held (an arena loading, a frame the desktop
  // holds) for twice the longest silence: nobody is dropped, the host's own
  // player included.
  std::this_thread::sleep_for(std::chrono::milliseconds(2 * quick.clientSilenceMs));
  for (int k = 0; k < 30; ++k) Step();
  EXPECT_EQ(CountClients(), 2);
  EXPECT_EQ(server.GetPlayerCount(), 2u);
  EXPECT_EQ(game->GetStateFunction(), ClientDeathMatchFrame);
  EXPECT_EQ(connectErrorShown, 0);

  // The joiner's network goes silent (its link is cut): the server lets
  // the player go, and the host's board with it; the host plays on.
  voice.Stop();
  EXPECT_TRUE(StepUntilDelivered([&] { return server.GetPlayerCount() == 1 && FindPlayerIndex(client, 1) == -1; }));
  EXPECT_EQ(CountClients(), 1);
  EXPECT_GE(FindPlayerIndex(server, 0), 0);
  EXPECT_EQ(game->GetStateFunction(), ClientDeathMatchFrame);
  EXPECT_EQ(connectErrorShown, 0);
  SetNetLiveness(NetLiveness{});
  hooks.showConnectError = nullptr;
  SetMenuHooks(hooks);
}

TEST_F(GameFlow, ADeathMatchWhosePortIsTakenIsGivenUpAtOnceWithTheReason) {
  ASSERT_TRUE(ready);
  ASSERT_TRUE(StartLoopbackDeathMatch());
  // Another program listens on the port the host was set up with.
  NetSocket holder = NetOpenTcp();
  ASSERT_TRUE(NetBind(holder, NetAddress{kNetLoopback, static_cast<u16>(GetGameSetup()->port)}));
  ASSERT_TRUE(NetListen(holder, 1));
  // The box says why, so the player knows to pick another port.
  const std::string box = "ERROR: Error in InitializeServer: bind(): Address already in use";
  // The game's clock is the test's: a start that spun until it passed a
  // deadline would never come back.
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < 5 && boxes.boxes.empty(); ++k) Step();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(boxes.boxes, std::vector<std::string>{box});
  EXPECT_FALSE(IsServerRunning());
  NetClose(holder);
}

}  // namespace
