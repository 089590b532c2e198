// The game server's handling of its clients, through a real transport on
// 127.0.0.1: a raw client on sockets joins and listens to what the server
// sends on TCP and UDP. Ports are found free at run time; every read waits
// a bounded time.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "Network/Network.h"
#include "Engine/util/Timer.h"
#include "Game/data/LevelLoader.h"
#include "Game/net/Protocol.h"
#include "Network/Framing.h"
#include "Network/MessageQueue.h"
#include "Platform/net.h"
#include "unit/support/game_fixture.h"

namespace {

constexpr u32 kWaitMs = 1000;

struct Frame {
  i32 type = 0;
  std::vector<u8> payload;
};

class RawClient {
 public:
  ~RawClient() {
    if (tcp != kNoSocket) NetShutdown(tcp);
    NetClose(tcp);
    NetClose(udp);
  }
  bool Connect(i32 port) {
    udp = NetOpenUdp();
    if (!NetBind(udp, NetAddress{kNetLoopback, static_cast<u16>(port + 1)})) return false;
    NetSetReceiveTimeout(udp, kWaitMs);
    tcp = NetOpenTcp();
    if (!NetConnect(tcp, NetAddress{kNetLoopback, static_cast<u16>(port)}, kWaitMs)) return false;
    NetSetReceiveTimeout(tcp, kWaitMs);
    u8 hello[4 + 8 + 4];
    if (!NetRecvAll(tcp, hello, sizeof(hello))) return false;
    slot = ReadU32LE(hello + 12);
    return ReadU32LE(hello) == GetNetworkMagic();
  }
  // The next TCP frame of `type`, skipping others; type 0 when none came.
  Frame Next(i32 type) {
    for (int k = 0; k < 64; ++k) {
      u8 header[8];
      if (!NetRecvAll(tcp, header, 8)) return Frame{};
      Frame f;
      f.type = static_cast<i32>(ReadU32LE(header));
      f.payload.resize(ReadU32LE(header + 4));
      if (!f.payload.empty() && !NetRecvAll(tcp, f.payload.data(), static_cast<u32>(f.payload.size()))) return Frame{};
      if (f.type == type) return f;
    }
    return Frame{};
  }
  // The next datagram; type 0 when none came in time.
  Frame NextDatagram() {
    u8 buffer[512];
    NetAddress from{};
    const i32 n = NetRecvFrom(udp, buffer, sizeof(buffer), &from);
    Frame f;
    if (n < 8) return f;
    f.type = static_cast<i32>(ReadU32LE(buffer));
    const u32 length = ReadU32LE(buffer + 4);
    if (length + 8 > static_cast<u32>(n)) return Frame{};
    f.payload.assign(buffer + 8, buffer + 8 + length);
    return f;
  }
  // The next datagram of `type`, skipping others (the figures a join sends
  // along); type 0 when none came in time.
  Frame NextDatagram(i32 type) {
    for (int k = 0; k < 64; ++k) {
      Frame f = NextDatagram();
      if (f.type == type || f.type == 0) return f;
    }
    return Frame{};
  }
  NetSocket tcp = kNoSocket;
  NetSocket udp = kNoSocket;
  u32 slot = 99;
};

class GameServerTest : public fixture::GameFixture {
 protected:
  // A running server with the level loaded and the raw client connected.
  void Open(i32 mode, const char *levelName) {
    fixture::TestGameMode() = mode;
    ASSERT_TRUE(ready);
    char text[kNetErrorTextSize] = {};
    ASSERT_TRUE(InitializeNetwork(text)) << text;
    port = FindFreeLoopbackPortPair();
    ASSERT_GT(port, 0);
    ASSERT_TRUE(InitializeServer(port, 4, text, ServerScope::Loopback)) << text;
    std::strcpy(GetGameSetup()->levelName, levelName);
    Cworld &server = GetServerWorld();
    server.SetFlags(Cworld::kServerWorld);
    ASSERT_EQ(LoadLevel(&server, levels->levels[0].data), 1);
    server.tick = 0xFFFFFFFFu;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_EQ(peer.slot, 0u);
    // The server counts the client once its accept thread has finished the
    // handshake, a moment after the client has read it.
    for (int k = 0; k < 200 && CountClients() < 1; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(CountClients(), 1);
  }

  // As if the client in `sender`'s slot had sent it.
  void Dispatch(i32 type, std::vector<u8> payload, u32 sender = 0) {
    NetMessage m{type, static_cast<i32>(payload.size()), payload.empty() ? nullptr : payload.data(),
                 static_cast<u8>(1u << sender)};
    ServerDispatch(m);
    SendServerQueue();
  }

  void Join(u8 id, u8 character = 1) {
    PlayerEntry e;
    std::memset(&e, 0, sizeof(e));
    e.characterIndex = character;
    e.playerId = id;
    std::vector<u8> b(kPlayerEntrySize);
    EncodePlayerEntry(e, b.data());
    // Sent from its own slot, as a client joins.
    Dispatch(kMsgJoin, b, id);
  }

  i32 port = 0;
  RawClient peer;
};

std::vector<u8> StateBytes(u8 id, f32 x, f32 z) {
  std::vector<u8> b(kPlayerStateSlot);
  EncodePlayerState(PlayerState{x, z, 1, 0, 4, id, 1}, b.data());
  return b;
}

TEST_F(GameServerTest, JoinReadyAndStatesAreAnsweredAndCheckedAgainstTheSender) {
  Open(kModeInstantAction, "World Space");
  Cworld &server = GetServerWorld();
  ASSERT_EQ(InitRandPlayers(server, 2), 1);  // drivers 8 and 9
  Join(0);
  ASSERT_EQ(server.GetPlayerCount(), 3u);
  const Frame roster = peer.Next(kMsgRoster);
  ASSERT_EQ(roster.payload.size(), kRosterSize);
  RosterMessage r;
  ASSERT_EQ(DecodeRoster(roster.payload.data(), kRosterSize, &r), 1u);
  EXPECT_STREQ(r.levelName, "World Space");
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(r.entries[2].playerId, 0);
  EXPECT_EQ(peer.Next(kMsgSnapshot).payload.size(), kSnapshotSize);
  Join(0);  // a second join for the same slot adds nobody
  EXPECT_EQ(server.GetPlayerCount(), 3u);

  // Ready: the first sets the server tick from -1 to 0 and starts the world
  // that waited for it; a player is ready once a round, so a later one
  // changes nothing and nobody is told again.
  game->SetNetworkHook(ServerMessagesOnly);
  Dispatch(kMsgReady, {5}, 5);  // nobody in slot 5
  EXPECT_EQ(server.tick, 0xFFFFFFFFu);
  Dispatch(kMsgReady, {0});
  EXPECT_EQ(server.tick, 0u);
  EXPECT_EQ(game->GetNetworkHook(), ServerTick);
  const Frame enter = peer.Next(kMsgEnterRound);
  ASSERT_EQ(enter.payload.size(), kEnterRoundSize);
  EXPECT_EQ(enter.payload[0], 0);
  EXPECT_EQ(ReadU32LE(enter.payload.data() + 4), 0u);
  EXPECT_EQ(peer.Next(kMsgSnapshot).type, kMsgSnapshot);
  server.tick = 77;
  const u64 refused = GetServerRefusedCount();
  Dispatch(kMsgReady, {0});
  EXPECT_EQ(GetServerRefusedCount(), refused + 1);
  EXPECT_EQ(server.tick, 77u);

  // States: an id above 16 and one for a computer driver are dropped, the
  // client's own is relayed and applied.
  Dispatch(kMsgPlayerState, StateBytes(17, 1, 1));
  std::vector<u8> negative = StateBytes(0, 1, 1);
  negative[17] = 0xF0;
  Dispatch(kMsgPlayerState, negative);
  Dispatch(kMsgPlayerState, StateBytes(8, 3, 3));
  Dispatch(kMsgPlayerState, StateBytes(0, 12.5f, -7));
  const Frame relayed = peer.NextDatagram(kMsgPlayerState);
  ASSERT_EQ(relayed.type, kMsgPlayerState);
  ASSERT_EQ(relayed.payload.size(), kPlayerStateSlot);
  EXPECT_EQ(relayed.payload[17], 0);
  const Cvehicle *own = server.GetPlayer(static_cast<u32>(FindPlayerIndex(server, 0)));
  EXPECT_EQ(own->position.x, 12.5f);
  EXPECT_EQ(own->position.z, -7.0f);
  EXPECT_NE(server.GetPlayer(0)->position.x, 3.0f);
}

TEST_F(GameServerTest, JoinAtTheLimitMakesRoomByRemovingTheNewestDriver) {
  Open(kModeDeathMatch, "Affine Space");
  GetGameSetup()->playerLimit = 3;
  Cworld &server = GetServerWorld();
  for (int k = 0; k < 3; ++k) ASSERT_GE(AddAIPlayer(), 0);
  ASSERT_EQ(server.GetPlayerCount(), 3u);
  // A character no driver holds: the one that would otherwise leave.
  u8 free = 0;
  while (FindPlayerByCharacter(server, free) >= 0 || free == GetGameSetup()->localCharacter) ++free;
  Join(0, free);
  const Frame leave = peer.Next(kMsgLeave);
  ASSERT_EQ(leave.payload.size(), 1u);
  EXPECT_EQ(leave.payload[0], 10);
  EXPECT_EQ(server.GetPlayerCount(), 3u);
  EXPECT_EQ(FindPlayerIndex(server, 10), -1);
  EXPECT_GE(FindPlayerIndex(server, 9), 0);
  EXPECT_GE(FindPlayerIndex(server, 0), 0);
  EXPECT_EQ(GetAiCounter(), 2u);
}

TEST_F(GameServerTest, PingEvery122TicksAndOnRequest) {
  Open(kModeInstantAction, "World Space");
  Join(0);
  SetManualClock(5000);
  for (int k = 0; k < 121; ++k) ServerPing();
  Dispatch(kMsgPingRequest, {});
  Frame ping = peer.NextDatagram(kMsgPing);
  ASSERT_EQ(ping.type, kMsgPing);
  EXPECT_EQ(ReadU32LE(ping.payload.data()), 5000u);
  ServerPing();  // the 122nd
  SendServerQueue();
  EXPECT_EQ(peer.NextDatagram().type, kMsgPing);
  for (int k = 0; k < 121; ++k) ServerPing();
  SendServerQueue();
  NetSetReceiveTimeout(peer.udp, 100);
  EXPECT_EQ(peer.NextDatagram().type, 0);  // not due yet

  // The echo's round trip, for every client's scoreboard.
  NetSetReceiveTimeout(peer.udp, kWaitMs);
  SetManualClock(5250);
  std::vector<u8> echo(kPingEchoSize);
  EncodePingEcho(PingEchoMessage{5000, 0}, echo.data());
  Dispatch(kMsgPingEcho, echo);
  const Frame result = peer.NextDatagram();
  ASSERT_EQ(result.type, kMsgPingResult);
  PingResultMessage pr;
  ASSERT_EQ(DecodePingResult(result.payload.data(), static_cast<u32>(result.payload.size()), &pr), 1u);
  EXPECT_EQ(pr.playerId, 0u);
  EXPECT_EQ(pr.roundTripMs, 250.0f);

  // An echo of a clock this server never sent (or sent over a minute ago)
  // gets no answer: it would put a ping of weeks on every scoreboard. Nor
  // does the same echo again: each answer goes to everyone.
  const u64 refused = GetServerRefusedCount();
  for (u32 clock : {5000u, 5251u, 5250u - 60001u, 0x80000000u, 4990u}) {
    EncodePingEcho(PingEchoMessage{clock, 0}, echo.data());
    Dispatch(kMsgPingEcho, echo);
  }
  EXPECT_EQ(GetServerRefusedCount(), refused + 5);
  NetSetReceiveTimeout(peer.udp, 100);
  EXPECT_EQ(peer.NextDatagram().type, 0);
}

// A player who joins hears, with the roster, every figure the server has
// measured so far: its board shows what the others' boards show, not 0
// until the next round of pings.
TEST_F(GameServerTest, AJoinerHearsEveryFigureMeasuredBeforeItCame) {
  Open(kModeDeathMatch, "Affine Space");
  ASSERT_GE(AddAIPlayer(), 0);
  Join(0);
  // The player asks for a ping, the server sends its clock, and the echo
  // of that clock comes back 163 ms later.
  SetManualClock(5000);
  Dispatch(kMsgPingRequest, {});
  ASSERT_EQ(peer.NextDatagram(kMsgPing).type, kMsgPing);
  SetManualClock(5163);
  std::vector<u8> echo(kPingEchoSize);
  EncodePingEcho(PingEchoMessage{5000, 0}, echo.data());
  Dispatch(kMsgPingEcho, echo);
  ASSERT_EQ(peer.NextDatagram().type, kMsgPingResult);

  Join(1);
  std::map<u32, f32> heard;
  NetSetReceiveTimeout(peer.udp, 200);
  for (Frame f = peer.NextDatagram(); f.type != 0; f = peer.NextDatagram()) {
    PingResultMessage pr;
    if (f.type == kMsgPingResult &&
        DecodePingResult(f.payload.data(), static_cast<u32>(f.payload.size()), &pr) == 1u) {
      heard[pr.playerId] = pr.roundTripMs;
    }
  }
  ASSERT_EQ(heard.count(0), 1u) << "the figure measured before the join never came";
  EXPECT_EQ(heard[0], 163.0f);
  // The newcomer has no figure yet, and a computer driver never has one.
  EXPECT_EQ(heard.count(1) ? heard[1] : 0.0f, 0.0f);
  EXPECT_EQ(heard.count(8), 0u);
}

TEST_F(GameServerTest, DeathsAndKillsAreCountedAsEveryClientCountsThem) {
  Open(kModeDeathMatch, "Affine Space");
  Cworld &server = GetServerWorld();
  for (int k = 0; k < 3; ++k) ASSERT_GE(AddAIPlayer(), 0);  // drivers 8, 9 and 10
  // 8 is killed by 9, 9 by the arena, 10 by its own trail: each a death, and
  // only 9 a kill (the roster hands these figures to whoever joins later).
  const struct {
    u32 victim;
    u8 killer;
  } deaths[] = {{8, 9}, {9, Cworld::kArenaKiller}, {10, 10}};
  for (const auto &d : deaths) {
    Cvehicle *v = server.GetPlayer(static_cast<u32>(FindPlayerIndex(server, d.victim)));
    v->killerId = d.killer;
    v->SetState(Cvehicle::kHit | Cvehicle::kDead);
  }
  ServerPlayerEvents();
  SendServerQueue();
  for (const auto &d : deaths) {
    const Frame death = peer.Next(kMsgDeath);
    ASSERT_EQ(death.payload.size(), kDeathSize);
    EXPECT_EQ(death.payload[0], d.victim);
    EXPECT_EQ(death.payload[1], d.killer);
  }
  const u32 kills[] = {0, 1, 0};
  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(server.scores[i].deaths, 1u);
    EXPECT_EQ(server.scores[i].kills, kills[i]);
  }
}

TEST_F(GameServerTest, RoundEndsOnlyWhenTimeIsGoneAndTheNextRoundWrapsToTheFirstLevel) {
  Open(kModeDeathMatch, "");
  const LevelInfo &last = levels->levels.back();
  std::strcpy(GetGameSetup()->levelName, last.name);
  GetGameSetup()->roundTime = 2;
  Cworld &server = GetServerWorld();
  for (int k = 0; k < 3; ++k) ASSERT_GE(AddAIPlayer(), 0);
  for (Cvehicle *v : server.players) v->state = Cvehicle::kDead;
  game->SetNetworkHook(ServerTick);
  // The step's time, as the game's tick takes it before running the hook
  // (the game object was made while the real clock still ran).
  UpdateSystemTime();

  // While any of its two seconds is left the round goes on, however many
  // are dead: it ends at its 120th step, not one before.
  u32 endedAt = 0;
  for (u32 tick = 1; tick <= 180 && endedAt == 0; ++tick) {
    server.tick = tick;
    ServerPlayerEvents();
    if (game->GetNetworkHook() != ServerTick) endedAt = tick;
  }
  SendServerQueue();
  EXPECT_EQ(endedAt, 120u);
  EXPECT_EQ(game->GetNetworkHook(), ServerBetweenRounds);
  const Frame over = peer.Next(kMsgRoundState);
  ASSERT_EQ(over.payload.size(), 1u);
  EXPECT_EQ(over.payload[0], 0);

  SetManualClock(clock + 1000);
  UpdateSystemTime();
  ServerBetweenRounds();
  EXPECT_STREQ(GetGameSetup()->levelName, last.name);  // three seconds between rounds
  SetManualClock(clock + 3100);
  UpdateSystemTime();
  ServerBetweenRounds();
  EXPECT_STREQ(GetGameSetup()->levelName, levels->levels[0].name);
  const Frame next = peer.Next(kMsgRoundState);
  ASSERT_EQ(next.payload.size(), 1u);
  EXPECT_EQ(next.payload[0], 1);
  // The round is wound up: a newcomer (a joiner quicker than the host to
  // come back) is refused rather than taken in just before the server
  // closes; the players connected stay.
  NetSocket late = NetOpenTcp();
  ASSERT_TRUE(NetConnect(late, NetAddress{kNetLoopback, static_cast<u16>(port)}, kWaitMs));
  NetSetReceiveTimeout(late, kWaitMs);
  u8 hello[4] = {};
  EXPECT_TRUE(NetRecvAll(late, hello, sizeof(hello)));
  EXPECT_NE(ReadU32LE(hello), GetNetworkMagic());
  NetClose(late);
  EXPECT_EQ(CountClients(), 1);
}

// A join, ready or respawn goes over the stream once and is never sent
// again: however many states the client's network let pile up ahead of it
// in one step, it must still be handled, while the states beyond the
// client's share of the step are dropped.
TEST_F(GameServerTest, StreamRequestsBehindABurstOfStatesAreStillHandled) {
  Open(kModeDeathMatch, "Affine Space");
  Cworld &server = GetServerWorld();
  Join(0);
  Cvehicle *own = server.GetPlayer(static_cast<u32>(FindPlayerIndex(server, 0)));
  own->ClearState(Cvehicle::kAlive);
  own->SetState(Cvehicle::kDead);
  game->SetNetworkHook(ServerMessagesOnly);

  auto queue = [](i32 type, const std::vector<u8> &payload) {
    u8 *data = NetAlloc(static_cast<u32>(payload.size()), __LINE__, __FILE__);
    ASSERT_NE(data, nullptr);
    std::memcpy(data, payload.data(), payload.size());
    ServerIncoming().Push(type, static_cast<i32>(payload.size()), data, 1u);  // slot 0's connection
  };
  for (u32 k = 0; k < 200; ++k) queue(kMsgPlayerState, StateBytes(0, static_cast<f32>(k), 0));
  queue(kMsgRespawn, {0});
  queue(kMsgReady, {0});
  const u64 refused = GetServerRefusedCount();
  ServerProcessMessages();

  EXPECT_GT(GetServerRefusedCount(), refused);
  EXPECT_FALSE(own->HasState(Cvehicle::kDead));
  EXPECT_TRUE(own->HasState(Cvehicle::kAlive));
  EXPECT_EQ(server.tick, 0u);
  EXPECT_EQ(game->GetNetworkHook(), ServerTick);
  const Frame enter = peer.Next(kMsgEnterRound);
  ASSERT_EQ(enter.payload.size(), kEnterRoundSize);
  EXPECT_EQ(enter.payload[0], 0);
}

// Between a driver's states the server moves its vehicle on as it last
// heard, and its trail cuts walls behind that guess. A driver whose machine
// takes its spawn late, or is held up a while (a slow frame, a window held
// by the desktop), then reports a place behind the guess and drives on from
// there: it must drive on unhurt, never into walls cut along a stretch it
// has not driven yet.
TEST_F(GameServerTest, ADriverReportingFromBehindTheServersGuessDrivesOnUnhurt) {
  Open(kModeDeathMatch, "Affine Space");
  GetGameSetup()->roundTime = 60;
  Cworld &server = GetServerWorld();
  Join(0);
  Cvehicle *own = server.GetPlayer(static_cast<u32>(FindPlayerIndex(server, 0)));
  auto step = [] {
    IncrementFrameCount();
    ServerTick();
  };
  const struct {
    const char *what;
    u32 drivenBefore;  // steps the driver's states kept up with the server
  } cases[] = {{"its spawn taken late", 0}, {"held up after a drive", 60}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Waiting to be placed; the last case's walls have long gone.
    own->ClearState(Cvehicle::kAlive);
    own->SetState(Cvehicle::kDead);
    for (u32 k = 0; k < 400; ++k) step();
    Dispatch(kMsgRespawn, {0});
    ASSERT_TRUE(own->HasState(Cvehicle::kAlive));
    const Vec3 heading = own->heading;
    Vec3 driven = own->position;
    auto report = [&] {
      driven += heading * own->speedPerTick;
      std::vector<u8> b(kPlayerStateSlot);
      EncodePlayerState(PlayerState{driven.x, driven.z, heading.x, heading.z, Cvehicle::kBoostOff, 0, 1}, b.data());
      Dispatch(kMsgPlayerState, b);
    };
    for (u32 k = 0; k < c.drivenBefore; ++k) {
      report();
      step();
    }
    // A second and a half without a word: the server drives on alone.
    for (u32 k = 0; k < 90; ++k) step();
    // The driver goes on from where it was held.
    for (u32 k = 0; k < 90; ++k) {
      report();
      step();
      ASSERT_TRUE(own->HasState(Cvehicle::kAlive)) << "step " << k;
      ASSERT_EQ(own->shield, static_cast<f32>(own->shieldMax)) << "step " << k;
      ASSERT_EQ(own->armour, static_cast<f32>(own->armourMax)) << "step " << k;
    }
  }
}

}  // namespace
