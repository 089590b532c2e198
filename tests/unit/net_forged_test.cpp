// A hostile peer against a real DeathMatch on loopback: the host's server and
// its own client run through the game object's tick and the real transport,
// and a second "player" on raw sockets, from another loopback address
// (127.0.0.2), joins and then sends what no honest client sends. Every forged
// message must be dropped (and counted where it was dropped) and the game
// must go on: the honest traffic afterwards still gets through.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Engine/ui/2dText.h"
#include "Game/net/Protocol.h"
#include "Network/Framing.h"
#include "Network/MessageQueue.h"
#include "Platform/net.h"
#include "unit/support/game_fixture.h"

namespace {

constexpr u32 kPeerIp = 0x7F000002u;      // 127.0.0.2
constexpr u32 kStrangerIp = 0x7F000003u;  // 127.0.0.3
constexpr u32 kOtherPeerIp = 0x7F000004u;  // 127.0.0.4
constexpr u32 kWaitMs = 2000;
// Where no vehicle ever is: a forged state that was applied shows up here.
constexpr f32 kForgedX = 123.25f;

std::vector<u8> Frame(i32 type, const std::vector<u8> &payload) {
  std::vector<u8> frame(kMaxFrameSize);
  const u32 n = BuildFrame(type, static_cast<i32>(payload.size()), payload.empty() ? nullptr : payload.data(),
                           frame.data());
  frame.resize(n);
  return frame;
}

std::vector<u8> State(u8 id, f32 x, f32 z) {
  std::vector<u8> b(kPlayerStateSlot);
  EncodePlayerState(PlayerState{x, z, 1, 0, 0, id, 1}, b.data());
  return b;
}

std::vector<u8> Chat(u8 id, const char *text) {
  ChatMessage chat{};
  chat.senderId = id;
  std::snprintf(chat.text, sizeof chat.text, "%s", text);
  std::vector<u8> b(kChatSize);
  EncodeChat(chat, b.data());
  return b;
}

std::vector<u8> Entry(u8 id, const char *name) {
  PlayerEntry e;
  std::memset(&e, 0, sizeof e);
  std::snprintf(e.name, sizeof e.name, "%s", name);
  e.characterIndex = 2;
  e.playerId = id;
  std::vector<u8> b(kPlayerEntrySize);
  EncodePlayerEntry(e, b.data());
  return b;
}

std::vector<u8> U32(u32 v) {
  std::vector<u8> b(4);
  WriteU32LE(b.data(), v);
  return b;
}

std::vector<u8> Echo(u32 clock, u32 id) {
  std::vector<u8> b(kPingEchoSize);
  EncodePingEcho(PingEchoMessage{clock, id}, b.data());
  return b;
}

// A second machine's game client, written by hand: its stream and its
// datagram socket both on `ip` (127.0.0.2 unless set before Join).
class HostilePeer {
 public:
  ~HostilePeer() { Close(); }
  // A `receiveBuffer` other than 0 pins the kernel's window at that small a
  // size: what the peer leaves unread then backs up to the server at once,
  // as it does behind a slow link (left alone, the kernel grows the window
  // of a peer that does not read to megabytes).
  bool Join(i32 port, const char *name, int receiveBuffer = 0) {
    tcp = NetOpenTcp();
    udp = NetOpenUdp();
    if (receiveBuffer > 0) setsockopt(tcp, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (!NetBind(tcp, NetAddress{ip, 0}) || !NetBind(udp, NetAddress{ip, static_cast<u16>(port + 1)}))
      return false;
    server = NetAddress{kNetLoopback, static_cast<u16>(port)};
    if (!NetConnect(tcp, server, kWaitMs)) return false;
    NetSetReceiveTimeout(tcp, kWaitMs);
    u8 hello[4 + 8 + 4];
    if (!NetRecvAll(tcp, hello, sizeof hello) || ReadU32LE(hello + 4) != static_cast<u32>(kMsgSlotAssigned))
      return false;
    slot = ReadU32LE(hello + 12);
    return Stream(kMsgJoin, Entry(static_cast<u8>(slot), name));
  }
  bool Stream(i32 type, const std::vector<u8> &payload) {
    const std::vector<u8> f = Frame(type, payload);
    return !f.empty() && NetSendAll(tcp, f.data(), static_cast<u32>(f.size()), kWaitMs);
  }
  bool Datagram(i32 type, const std::vector<u8> &payload) {
    const std::vector<u8> f = Frame(type, payload);
    return !f.empty() && NetSendTo(udp, f.data(), static_cast<u32>(f.size()), server) == static_cast<i32>(f.size());
  }
  // Frames of `type` the server sent on the stream until it fell quiet.
  u32 CountFrames(i32 type) {
    NetSetReceiveTimeout(tcp, 300);
    u32 count = 0;
    u8 header[kFrameHeaderSize];
    std::vector<u8> payload;
    while (NetRecvAll(tcp, header, sizeof header)) {
      // A length no frame can have is a broken stream, not a frame.
      const u32 length = ReadU32LE(header + 4);
      if (length > kMaxPayloadSize) {
        ADD_FAILURE() << "the server sent a frame of " << length << " bytes";
        break;
      }
      payload.resize(length);
      if (!payload.empty() && !NetRecvAll(tcp, payload.data(), static_cast<u32>(payload.size()))) break;
      count += static_cast<i32>(ReadU32LE(header)) == type ? 1 : 0;
    }
    return count;
  }
  void Close() {
    if (tcp != kNoSocket) NetShutdown(tcp);
    NetClose(tcp);
    NetClose(udp);
    tcp = udp = kNoSocket;
  }
  NetSocket tcp = kNoSocket;
  NetSocket udp = kNoSocket;
  NetAddress server;
  u32 ip = kPeerIp;
  u32 slot = 99;
};

class ForgedMessages : public fixture::GameFixture {
 protected:
  // A DeathMatch hosted here, its host's client waiting to spawn.
  void Host(i32 roundSeconds, i32 drivers) {
    ASSERT_TRUE(ready);
    ASSERT_TRUE(StartLoopbackDeathMatch(roundSeconds, drivers));
    port = GetGameSetup()->port;
    ASSERT_TRUE(StepUntilDelivered([] { return GetGame()->GetStateFunction() == ClientDeathMatchFrame; }));
  }

  // The peer joins into slot 1; both worlds then hold the same players,
  // kept in `players`: the host (0), the peer (1) and the computer drivers.
  // (The host's own join may reach the server after the peer's: each
  // connection has its own reader.)
  void JoinPeer(int receiveBuffer = 0) {
    ASSERT_TRUE(peer.Join(port, "Mallory", receiveBuffer));
    ASSERT_EQ(peer.slot, 1u);
    ASSERT_TRUE(StepUntilDelivered(
        [&] {
          players = Ids(GetServerWorld());
          return std::count(players.begin(), players.end(), 0u) == 1 &&
                 std::count(players.begin(), players.end(), 1u) == 1 && Ids(GetClientWorld()) == players;
        }));
  }

  // The peer spawns as an honest player does before it drives: the host
  // takes no state for a vehicle that is not alive in its world.
  void SpawnPeer() { Spawn(peer); }
  void Spawn(HostilePeer &who) {
    const u32 id = who.slot;
    ASSERT_TRUE(who.Stream(kMsgRespawn, {static_cast<u8>(id)}));
    // Both worlds have it alive once the spawn's snapshot has reached the
    // host's client, so no later snapshot puts it back at its spawn point.
    ASSERT_TRUE(StepUntilDelivered([id] { return Alive(GetServerWorld(), id) && Alive(GetClientWorld(), id); }));
  }

  static bool Alive(const Cworld &world, u32 id) {
    const i32 s = FindPlayerIndex(world, id);
    return s >= 0 && world.GetPlayer(static_cast<u32>(s))->HasState(Cvehicle::kAlive);
  }

  static std::vector<u32> Ids(const Cworld &world) {
    std::vector<u32> ids;
    for (const Cvehicle *v : world.players) ids.push_back(v->playerId);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  static bool Forged(const Cworld &world) {
    for (const Cvehicle *v : world.players)
      if (v->position.x == kForgedX) return true;
    return false;
  }

  static u32 LinesContaining(const char *text) {
    u32 n = 0;
    const CmessageList &list = GetMessageList();
    for (u32 i = 0; i < list.GetCount(); ++i) n += std::strstr(list.GetLine(i)->GetText(), text) ? 1 : 0;
    return n;
  }

  // Steps until a flood has drained: nothing waiting and nothing more
  // dropped or refused for a while (the socket may still hold some of it
  // when the sender is done).
  bool Settle() {
    u32 quiet = 0;
    u64 seen = 0;
    for (int k = 0; k < 3000 && quiet < 20; ++k) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const u64 now = GetServerRefusedCount() + ServerIncoming().DroppedCount();
      quiet = ServerIncoming().IsEmpty() && now == seen ? quiet + 1 : 0;
      seen = now;
    }
    return quiet >= 20;
  }

  // Steps the host's game until a flood of `total` messages has been sent
  // (20000 steps at the most); returns the slowest step.
  std::chrono::steady_clock::duration StepThroughFlood(const std::atomic<u32> &sent, u32 total) {
    auto slowest = std::chrono::steady_clock::duration::zero();
    for (int k = 0; k < 20000 && sent.load() < total; ++k) {
      const auto start = std::chrono::steady_clock::now();
      Step();
      slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    }
    return slowest;
  }

  i32 port = 0;
  HostilePeer peer;
  std::vector<u32> players;
};

// Where a forged message is caught: by the game server's checks, or by the
// transport before it reaches a queue (server or client side).
enum class Catcher { ServerGame, ServerTransport, ClientTransport };

u64 Caught(Catcher c) {
  switch (c) {
    case Catcher::ServerGame:
      return GetServerRefusedCount();
    case Catcher::ServerTransport:
      return ServerIncoming().DroppedCount();
    case Catcher::ClientTransport:
      return ClientIncoming().DroppedCount();
  }
  return 0;
}

TEST_F(ForgedMessages, EveryForgeryIsDroppedWhereItIsCaughtAndTheGameGoesOn) {
  ASSERT_NO_FATAL_FAILURE(Host(120, 1));
  ASSERT_NO_FATAL_FAILURE(JoinPeer());
  Cworld &client = GetClientWorld();
  Cworld &server = GetServerWorld();
  // A second player beside it, whose vehicle only it may speak for.
  HostilePeer other;
  other.ip = kOtherPeerIp;
  ASSERT_TRUE(other.Join(port, "Trent"));
  ASSERT_EQ(other.slot, 2u);
  ASSERT_TRUE(StepUntilDelivered([&] {
    players = Ids(server);
    return std::count(players.begin(), players.end(), 2u) == 1 && Ids(client) == players;
  }));
  NetSocket stranger = NetOpenUdp();
  ASSERT_TRUE(NetBind(stranger, NetAddress{kStrangerIp, 0}));
  const NetAddress hostClientUdp{kNetLoopback, static_cast<u16>(port + 1)};

  enum class Path { Stream, Datagram, StrangerToClient };
  const struct {
    const char *what;
    Path path;
    i32 type;
    std::vector<u8> payload;
    Catcher catcher;
    // The second player is alive when it comes: nothing but who sent it
    // tells it from that player's own.
    bool otherAlive = false;
  } forgeries[] = {
      {"another live player's state", Path::Datagram, kMsgPlayerState, State(2, kForgedX, 5), Catcher::ServerGame,
       true},
      {"another live player's state by stream", Path::Stream, kMsgPlayerState, State(2, kForgedX, 5),
       Catcher::ServerGame, true},
      {"a join for the host's slot", Path::Stream, kMsgJoin, Entry(0, "Ghost"), Catcher::ServerGame},
      {"a join for an empty slot", Path::Stream, kMsgJoin, Entry(5, "Ghost"), Catcher::ServerGame},
      {"a second join for its own slot", Path::Stream, kMsgJoin, Entry(1, "Ghost"), Catcher::ServerGame},
      {"the host's vehicle's state", Path::Datagram, kMsgPlayerState, State(0, kForgedX, 5), Catcher::ServerGame},
      {"a computer driver's state", Path::Datagram, kMsgPlayerState, State(8, kForgedX, 5), Catcher::ServerGame},
      {"a state for nobody", Path::Datagram, kMsgPlayerState, State(6, kForgedX, 5), Catcher::ServerGame},
      {"its own state before it spawned", Path::Datagram, kMsgPlayerState, State(1, kForgedX, 5), Catcher::ServerGame},
      {"the host's state by stream", Path::Stream, kMsgPlayerState, State(0, kForgedX, 5), Catcher::ServerGame},
      {"chat as the host", Path::Stream, kMsgChatLine, Chat(0, "forged words"), Catcher::ServerGame},
      {"chat as a computer driver", Path::Stream, kMsgChatLine, Chat(8, "forged words"), Catcher::ServerGame},
      {"ready for the host", Path::Stream, kMsgReady, {0}, Catcher::ServerGame},
      {"respawn for the host", Path::Stream, kMsgRespawn, {0}, Catcher::ServerGame},
      {"a ping echo as the host", Path::Datagram, kMsgPingEcho, Echo(1, 0), Catcher::ServerGame},
      {"a roster, which only servers send", Path::Stream, kMsgRoster, std::vector<u8>(kRosterSize), Catcher::ServerGame},
      {"a round end, which only servers send", Path::Stream, kMsgRoundState, {0}, Catcher::ServerGame},
      {"its own chat by datagram", Path::Datagram, kMsgChatLine, Chat(1, "forged words"), Catcher::ServerTransport},
      {"its own join by datagram", Path::Datagram, kMsgJoin, Entry(1, "Ghost"), Catcher::ServerTransport},
      {"its own respawn by datagram", Path::Datagram, kMsgRespawn, {1}, Catcher::ServerTransport},
      {"its own ready by datagram", Path::Datagram, kMsgReady, {1}, Catcher::ServerTransport},
      {"the host's connection lost", Path::Stream, kMsgDisconnected, U32(0), Catcher::ServerTransport},
      {"the host's connection lost by datagram", Path::Datagram, kMsgDisconnected, U32(0), Catcher::ServerTransport},
      {"a state from a stranger", Path::StrangerToClient, kMsgPlayerState, State(1, kForgedX, 5),
       Catcher::ClientTransport},
      {"chat from a stranger", Path::StrangerToClient, kMsgChatLine, Chat(1, "forged words"), Catcher::ClientTransport},
      {"a round end from a stranger", Path::StrangerToClient, kMsgRoundState, {0}, Catcher::ClientTransport},
  };

  for (const auto &f : forgeries) {
    SCOPED_TRACE(f.what);
    u64 before = 0;
    u32 tickBefore = 0;
    // The second player driving on into a wall before the forgery came would
    // have it refused for that: it is placed again and the forgery resent.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (f.otherAlive && !Alive(server, 2)) {
        ASSERT_NO_FATAL_FAILURE(Spawn(other));
      }
      before = Caught(f.catcher);
      tickBefore = server.tick;
      const std::vector<u8> frame = Frame(f.type, f.payload);
      switch (f.path) {
        case Path::Stream:
          ASSERT_TRUE(peer.Stream(f.type, f.payload));
          break;
        case Path::Datagram:
          ASSERT_TRUE(peer.Datagram(f.type, f.payload));
          break;
        case Path::StrangerToClient:
          ASSERT_EQ(NetSendTo(stranger, frame.data(), static_cast<u32>(frame.size()), hostClientUdp),
                    static_cast<i32>(frame.size()));
          break;
      }
      // A forgery that took is as plain as one caught: the wait ends on either.
      StepUntilDelivered([&] { return Caught(f.catcher) > before || Forged(server) || Forged(client); });
      if (!f.otherAlive || Alive(server, 2)) break;
    }
    EXPECT_GT(Caught(f.catcher), before) << "not caught where expected";
    if (f.otherAlive) {
      EXPECT_TRUE(Alive(server, 2)) << "refused only because the player had died";
    }
    Step();
    // Nothing of it took: the same players on both sides, no forged place,
    // no forged words, the host still waiting to spawn and the round running.
    EXPECT_EQ(Ids(server), players);
    EXPECT_EQ(Ids(client), players);
    EXPECT_FALSE(Forged(server));
    EXPECT_FALSE(Forged(client));
    EXPECT_EQ(LinesContaining("forged"), 0u);
    EXPECT_EQ(LinesContaining("Ghost"), 0u);
    EXPECT_EQ(game->GetStateFunction(), ClientDeathMatchFrame);
    EXPECT_EQ(game->GetNetworkHook(), ServerTick);
    EXPECT_GT(server.tick, tickBefore);
  }
  NetClose(stranger);

  // The same peer speaking for itself is heard on the host's screen, and
  // its vehicle goes where it says (and drives on from there).
  ASSERT_NO_FATAL_FAILURE(SpawnPeer());
  ASSERT_TRUE(peer.Stream(kMsgChatLine, Chat(1, "honest words")));
  ASSERT_TRUE(peer.Datagram(kMsgPlayerState, State(1, 77.5f, 5)));
  bool heard = false, placed = false;
  EXPECT_TRUE(StepUntilDelivered(
      [&] {
        const i32 s = FindPlayerIndex(client, 1);
        const f32 x = s >= 0 ? client.GetPlayer(static_cast<u32>(s))->position.x : 0.0f;
        heard = heard || LinesContaining(": \"honest words\"") == 1;
        placed = placed || (x >= 77.5f && x < 79.0f);
        return heard && placed;
      }));

  // When it goes, everything its slot held goes too, and its address is a
  // stranger's again.
  peer.Close();
  std::vector<u32> left = players;
  left.erase(std::find(left.begin(), left.end(), 1u));
  ASSERT_TRUE(StepUntilDelivered([&] { return Ids(server) == left && Ids(client) == left; }));
  NetSocket late = NetOpenUdp();
  ASSERT_TRUE(NetBind(late, NetAddress{kPeerIp, 0}));
  const std::vector<u8> frame = Frame(kMsgPlayerState, State(1, kForgedX, 5));
  const u64 before = ServerIncoming().DroppedCount();
  NetSendTo(late, frame.data(), static_cast<u32>(frame.size()), NetAddress{kNetLoopback, static_cast<u16>(port)});
  EXPECT_TRUE(StepUntilDelivered([&] { return ServerIncoming().DroppedCount() > before; }));
  NetClose(late);
  EXPECT_EQ(Ids(server), left);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

TEST_F(ForgedMessages, AReadyBetweenRoundsLeavesTheNextRoundToStart) {
  // The host alone: once its second has run out, the round is over.
  ASSERT_NO_FATAL_FAILURE(Host(1, 0));
  ASSERT_TRUE(StepUntilDelivered([] { return GetGame()->GetNetworkHook() == ServerBetweenRounds; }));
  ASSERT_TRUE(StepUntilDelivered([] { return GetGame()->GetStateFunction() == ClientBetweenRounds; }));
  // The peer joins between rounds and says "ready" in its own name, which
  // no DeathMatch client sends.
  ASSERT_NO_FATAL_FAILURE(JoinPeer());
  const u64 before = GetServerRefusedCount();
  ASSERT_TRUE(peer.Stream(kMsgReady, {1}));
  Step();
  Step();
  EXPECT_EQ(GetServerRefusedCount(), before);  // its own id: answered, not refused
  EXPECT_EQ(game->GetNetworkHook(), ServerBetweenRounds);
  // Three seconds later the next round is set up and the host's game starts it.
  ASSERT_TRUE(StepUntilDelivered([] { return std::strcmp(GetGameSetup()->levelName, "Affine Space") != 0; }));
  ASSERT_TRUE(StepUntilDelivered([] { return GetGame()->GetStateFunction() == ClientDeathMatchFrame; }));
  EXPECT_EQ(game->GetNetworkHook(), ServerTick);
}

// Sends `count` copies of one message as fast as the socket takes them.
void Flood(HostilePeer &peer, bool datagrams, i32 type, const std::vector<u8> &payload, u32 count,
           std::atomic<u32> *sent) {
  const std::vector<u8> f = Frame(type, payload);
  if (datagrams) {
    for (u32 k = 0; k < count; ++k) {
      NetSendTo(peer.udp, f.data(), static_cast<u32>(f.size()), peer.server);
      sent->fetch_add(1);
    }
    return;
  }
  // Frames back to back in large writes, as a stream flood arrives.
  std::vector<u8> block;
  for (u32 k = 0; k < 1000; ++k) block.insert(block.end(), f.begin(), f.end());
  for (u32 k = 0; k < count; k += 1000) {
    if (!NetSendAll(peer.tcp, block.data(), static_cast<u32>(block.size()), 10 * kWaitMs)) return;
    sent->fetch_add(1000);
  }
}

TEST_F(ForgedMessages, ADatagramFloodIsBoundedDroppedAndCounted) {
  ASSERT_NO_FATAL_FAILURE(Host(120, 1));
  ASSERT_NO_FATAL_FAILURE(JoinPeer());
  Cworld &client = GetClientWorld();
  // The flood arrives while the game is not stepping: the queue stops at
  // the peer's share and the rest is dropped and counted.
  const u64 droppedBefore = ServerIncoming().DroppedCount();
  std::atomic<u32> sent{0};
  Flood(peer, true, kMsgPlayerState, State(1, 200, 5), 100000, &sent);
  const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (ServerIncoming().DroppedCount() == droppedBefore && std::chrono::steady_clock::now() < settle)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(ServerIncoming().DroppedCount(), droppedBefore);
  EXPECT_LE(static_cast<u32>(ServerIncoming().Count()), kServerIncomingPerClient + 2);

  // One step takes only the peer's share of it; the rest is refused.
  const u64 refusedBefore = GetServerRefusedCount();
  const auto start = std::chrono::steady_clock::now();
  Step();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_GT(GetServerRefusedCount(), refusedBefore);

  // And the game goes on: once the flood has drained away, the peer's next
  // state reaches the host's screen.
  ASSERT_TRUE(Settle());
  ASSERT_NO_FATAL_FAILURE(SpawnPeer());
  ASSERT_TRUE(peer.Datagram(kMsgPlayerState, State(1, 55.5f, 5)));
  EXPECT_TRUE(StepUntilDelivered(
      [&] {
        const i32 s = FindPlayerIndex(client, 1);
        const f32 x = s >= 0 ? client.GetPlayer(static_cast<u32>(s))->position.x : 0.0f;
        return x >= 55.5f && x < 57.0f;
      }));
}

TEST_F(ForgedMessages, AChatFloodOfAHundredThousandLinesFreezesNobody) {
  ASSERT_NO_FATAL_FAILURE(Host(600, 1));
  ASSERT_NO_FATAL_FAILURE(JoinPeer());
  const u32 startMs = clock;
  std::atomic<u32> sent{0};
  std::thread flood(Flood, std::ref(peer), false, kMsgChatLine, Chat(1, "spam"), 100000u, &sent);
  // The host's game steps all through the flood, each step quick.
  const auto slowest = StepThroughFlood(sent, 100000);
  flood.join();
  ASSERT_EQ(sent.load(), 100000u);
  ASSERT_TRUE(Settle());
  EXPECT_LT(slowest, std::chrono::seconds(2));

  // A few lines a second were relayed, the rest dropped; the list on the
  // host's screen stays a screenful.
  const u32 seconds = (clock - startMs) / 1000 + 1;
  const u32 relayed = peer.CountFrames(kMsgChatLine);
  EXPECT_GE(relayed, 1u);
  EXPECT_LE(relayed, 4u + 2u * seconds);
  EXPECT_LE(GetMessageList().GetCount(), 40u);

  // Once the allowance has come back (a line every half second), the peer
  // is heard again.
  for (int k = 0; k < 60; ++k) Step();
  ASSERT_TRUE(peer.Stream(kMsgChatLine, Chat(1, "after the flood")));
  EXPECT_TRUE(StepUntilDelivered([] { return LinesContaining("after the flood") == 1; }));
}

// A peer that says "ready" again and again while it reads nothing: every
// repeat changes nothing, so nobody is answered again, and the host's own
// player and the other joiner play on as if it were not there.
TEST_F(ForgedMessages, APeerRepeatingItsReadyWhileReadingNothingMakesTheServerSayNothingMore) {
  ASSERT_NO_FATAL_FAILURE(Host(600, 2));
  ASSERT_NO_FATAL_FAILURE(JoinPeer(4096));
  HostilePeer other;
  other.ip = kOtherPeerIp;
  ASSERT_TRUE(other.Join(port, "Trent"));
  ASSERT_EQ(other.slot, 2u);
  ASSERT_TRUE(StepUntilDelivered([] { return FindPlayerIndex(GetClientWorld(), 2) >= 0; }));
  // The other joiner reads everything, as a game does, and counts the
  // answers to a "ready".
  std::atomic<bool> reading{true};
  std::atomic<u32> answers{0};
  std::thread reader([&] {
    NetSetReceiveTimeout(other.tcp, 50);
    u8 header[kFrameHeaderSize];
    std::vector<u8> payload;
    while (reading.load()) {
      if (!NetRecvAll(other.tcp, header, sizeof header)) continue;
      payload.resize(ReadU32LE(header + 4) > kMaxPayloadSize ? 0 : ReadU32LE(header + 4));
      if (!payload.empty() && !NetRecvAll(other.tcp, payload.data(), static_cast<u32>(payload.size()))) break;
      if (static_cast<i32>(ReadU32LE(header)) == kMsgEnterRound) answers.fetch_add(1);
    }
  });

  std::atomic<u32> sent{0};
  std::thread flood(Flood, std::ref(peer), false, kMsgReady, std::vector<u8>{1}, 100000u, &sent);
  const auto slowest = StepThroughFlood(sent, 100000);
  flood.join();
  ASSERT_TRUE(Settle());
  for (int k = 0; k < 30; ++k) Step();
  reading.store(false);
  reader.join();

  // The first "ready" was answered to everyone, and no other.
  EXPECT_EQ(answers.load(), 1u);
  EXPECT_LT(slowest, std::chrono::seconds(2));
  // The host's own player and the other joiner are still in the game.
  EXPECT_EQ(game->GetStateFunction(), ClientDeathMatchFrame);
  EXPECT_TRUE(boxes.boxes.empty());
  for (u32 id : {0u, 2u}) {
    EXPECT_GE(FindPlayerIndex(GetServerWorld(), id), 0) << id;
    EXPECT_GE(FindPlayerIndex(GetClientWorld(), id), 0) << id;
  }
}

// How long this thread has been ready to run but waiting for a CPU, in
// nanoseconds: a busy machine's delay, which says nothing of the game's
// own steps. 0 where the kernel does not tell.
u64 RunQueueWaitNs() {
  unsigned long long onCpu = 0, waiting = 0;
  if (std::FILE *f = std::fopen("/proc/thread-self/schedstat", "r")) {
    if (std::fscanf(f, "%llu %llu", &onCpu, &waiting) != 2) waiting = 0;
    std::fclose(f);
  }
  return waiting;
}

// The longest a host's step may take while a peer leaves everything unread:
// well below the second a send that waited on the peer would hold it, and
// far above what a busy machine adds to a step (a lock whose holder was
// preempted, a page brought back), which is not the host's doing.
constexpr auto kQuickStep = std::chrono::milliseconds(400);

// A peer that stops reading (a machine that hangs, or one that means harm)
// and goes on talking. What it leaves unread must pile up beside the game,
// never in it: for half a minute of real time, at the game's own pace, every
// step of the host stays quick, the peer is dropped once its share
// overflows, and the host's player and the computer drivers race on.
TEST_F(ForgedMessages, APeerThatNeverReadsIsDroppedWhileEveryStepOfTheHostStaysQuick) {
  ASSERT_NO_FATAL_FAILURE(Host(600, 2));
  ASSERT_NO_FATAL_FAILURE(JoinPeer(4096));
  keys.pressed[0] = 200;  // boost asks to be placed
  ASSERT_TRUE(StepUntilDelivered([] { return GetGame()->GetStateFunction() == ClientGameFrame; }));
  keys.pressed[0] = -1;
  Cworld &server = GetServerWorld();
  Cworld &client = GetClientWorld();

  // A respawn (refused while it lives) and then its own vehicle's state a
  // step's worth at a time, over its stream: the server relays each state to
  // every player, the peer itself included, so its unread share grows by
  // about a kilobyte a step.
  std::atomic<bool> done{false};
  std::thread talker([this, &done] {
    std::vector<u8> block = Frame(kMsgRespawn, {1});
    const std::vector<u8> state = Frame(kMsgPlayerState, State(1, 60, 5));
    for (u32 k = 0; k < 31; ++k) block.insert(block.end(), state.begin(), state.end());
    while (!done.load() && NetSendAll(peer.tcp, block.data(), static_cast<u32>(block.size()), kWaitMs))
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
  });

  using Steady = std::chrono::steady_clock;
  const auto period = std::chrono::microseconds(16667);
  const auto begin = Steady::now();
  auto slowest = Steady::duration::zero();
  auto droppedAt = Steady::duration::zero();
  for (auto next = begin; next < begin + std::chrono::seconds(30); next += period) {
    std::this_thread::sleep_until(next);
    clock += 17;
    SetManualClock(clock);
    const u64 queuedBefore = RunQueueWaitNs();
    const auto start = Steady::now();
    game->Tick();
    const auto queued = std::chrono::nanoseconds(RunQueueWaitNs() - queuedBefore);
    slowest = std::max(slowest, Steady::now() - start - queued);
    if (droppedAt == Steady::duration::zero() && FindPlayerIndex(server, 1) < 0) droppedAt = Steady::now() - begin;
  }
  done.store(true);
  talker.join();

  const auto ms = [](Steady::duration d) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  };
  RecordProperty("slowest_step_ms", ms(slowest));
  RecordProperty("dropped_after_ms", ms(droppedAt));
  EXPECT_LT(slowest, kQuickStep) << "a step waited on the peer";
  EXPECT_NE(droppedAt, Steady::duration::zero()) << "the peer that never reads is still in the game";
  EXPECT_EQ(CountClients(), 1);

  // The rest of the game never noticed: the host's client is racing (or
  // waiting to respawn) without a box, the peer is gone from its board, and
  // every vehicle alive on both sides is where the server has it.
  const StateFunction state = game->GetStateFunction();
  EXPECT_TRUE(state == ClientGameFrame || state == ClientDeathMatchFrame);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
  const std::vector<u32> racing = Ids(server);
  EXPECT_EQ(Ids(client), racing);
  EXPECT_EQ(std::count(racing.begin(), racing.end(), 1u), 0);
  EXPECT_EQ(std::count(racing.begin(), racing.end(), 0u), 1);
  EXPECT_EQ(racing.size(), 3u) << "the host and its two computer drivers";
  for (const Cvehicle *v : server.players) {
    const i32 s = FindPlayerIndex(client, v->playerId);
    ASSERT_GE(s, 0);
    const Cvehicle *mirror = client.GetPlayer(static_cast<u32>(s));
    if (!v->HasState(Cvehicle::kAlive) || !mirror->HasState(Cvehicle::kAlive)) continue;
    EXPECT_LT(Vec3Length(v->position - mirror->position), 5.0f) << "player " << v->playerId;
  }
}

}  // namespace
