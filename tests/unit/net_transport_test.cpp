// The transport over loopback: a real server and client of the game, and
// hand-driven peers that speak the wire protocol directly (well or badly).
// Only 127.0.0.1; ports are found free at run time; every wait is bounded.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Network/ConnectionLog.h"
#include "Network/Network.h"
#include "Network/Framing.h"
#include "Network/MessageQueue.h"
#include "Platform/clock.h"
#include "Platform/messagebox.h"
#include "Platform/net.h"
#include "unit/support/liveness.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<u8>;
constexpr u32 kWaitMs = 5000;

struct Got {
  i32 type;
  Bytes payload;
  bool operator==(const Got &o) const { return type == o.type && payload == o.payload; }
  bool operator<(const Got &o) const { return type != o.type ? type < o.type : payload < o.payload; }
};

std::ostream &operator<<(std::ostream &os, const Got &g) { return os << "{" << g.type << ", " << g.payload.size() << " bytes}"; }

Bytes Pattern(u32 size, u8 seed) {
  Bytes v(size);
  for (u32 i = 0; i < size; ++i) v[i] = static_cast<u8>(seed + i * 13);
  return v;
}

Bytes U32(u32 value) {
  Bytes v(4);
  WriteU32LE(v.data(), value);
  return v;
}

Bytes Frame(i32 type, const Bytes &payload) {
  Bytes f(8 + payload.size());
  WriteU32LE(f.data(), static_cast<u32>(type));
  WriteU32LE(f.data() + 4, static_cast<u32>(payload.size()));
  std::copy(payload.begin(), payload.end(), f.begin() + 8);
  return f;
}

u8 *Copy(const Bytes &b) {
  if (b.empty()) return nullptr;
  u8 *p = NetAlloc(static_cast<u32>(b.size()), __LINE__, __FILE__);
  std::memcpy(p, b.data(), b.size());
  return p;
}

// Pops from `q` until `done` holds for what was collected, or the time is up.
std::vector<Got> CollectUntil(CmessageQueue &q, const std::function<bool(const std::vector<Got> &)> &done,
                              u32 ms = kWaitMs) {
  std::vector<Got> got;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!done(got) && Clock::now() < deadline) {
    NetMessage m;
    if (!q.Pop(&m)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    got.push_back(Got{m.type, Bytes(m.data, m.data + m.length)});
    NetFree(m.data);
  }
  return got;
}

std::vector<Got> Collect(CmessageQueue &q, size_t count, u32 ms = kWaitMs) {
  return CollectUntil(q, [count](const std::vector<Got> &g) { return g.size() >= count; }, ms);
}

// Waits until the server's queue has dropped `count` messages in all.
bool DropsReach(u64 count, u32 ms = kWaitMs) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (ServerIncoming().DroppedCount() < count && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return ServerIncoming().DroppedCount() >= count;
}

bool Contains(const std::vector<Got> &got, const Got &want) {
  return std::find(got.begin(), got.end(), want) != got.end();
}

// Closes `s` so that the other side sees a reset rather than an orderly end,
// as a peer whose system tears the connection down does.
void ResetConnection(NetSocket s) {
  linger abort{1, 0};
  setsockopt(s, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  NetClose(s);
}

// A peer that speaks the wire protocol by hand.
class WirePeer {
 public:
  ~WirePeer() { Close(); }

  // Connects to the server on `port` and reads its handshake; returns the
  // slot it was given, or -1.
  int Join(i32 port, bool tinyReceiveBuffer = false) {
    tcp_ = NetOpenTcp();
    if (tinyReceiveBuffer) {
      int size = 1;  // the kernel rounds this up to its minimum
      setsockopt(tcp_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    if (!NetConnect(tcp_, NetAddress{kNetLoopback, static_cast<u16>(port)}, kWaitMs)) return -1;
    NetSetReceiveTimeout(tcp_, kWaitMs);
    u8 hs[16];
    if (!NetRecvAll(tcp_, hs, sizeof hs)) return -1;
    if (ReadU32LE(hs) != kNetworkMagic || ReadU32LE(hs + 4) != 1004 || ReadU32LE(hs + 8) != 4) return -1;
    return static_cast<int>(ReadU32LE(hs + 12));
  }
  bool Connect(i32 port) {
    tcp_ = NetOpenTcp();
    bool ok = NetConnect(tcp_, NetAddress{kNetLoopback, static_cast<u16>(port)}, kWaitMs);
    NetSetReceiveTimeout(tcp_, kWaitMs);
    return ok;
  }
  bool SendRaw(const Bytes &b) { return NetSendAll(tcp_, b.data(), static_cast<u32>(b.size()), kWaitMs); }
  bool Send(i32 type, const Bytes &payload) { return SendRaw(Frame(type, payload)); }
  // Datagrams from now on leave from 127.0.0.1:`port`.
  bool BindUdp(i32 port) {
    if (udp_ == kNoSocket) udp_ = NetOpenUdp();
    return NetBind(udp_, NetAddress{kNetLoopback, static_cast<u16>(port)});
  }
  bool SendDatagram(i32 port, const Bytes &b) {
    if (udp_ == kNoSocket) udp_ = NetOpenUdp();
    return NetSendTo(udp_, b.data(), static_cast<u32>(b.size()), NetAddress{kNetLoopback, static_cast<u16>(port)}) ==
           static_cast<i32>(b.size());
  }
  // The next frame, keep-alives included.
  bool ReadAny(Got *out) {
    u8 header[8];
    if (!NetRecvAll(tcp_, header, 8)) return false;
    out->type = static_cast<i32>(ReadU32LE(header));
    out->payload.assign(ReadU32LE(header + 4), 0);
    return out->payload.empty() || NetRecvAll(tcp_, out->payload.data(), static_cast<u32>(out->payload.size()));
  }
  // The next frame the game sent: the transport's keep-alives are passed over.
  bool Read(Got *out) {
    while (ReadAny(out))
      if (out->type != kMsgKeepAlive) return true;
    return false;
  }
  // True when the other side has closed the connection (and sent nothing
  // more than keep-alives).
  bool SeesClose() {
    for (;;) {
      u8 header[8];
      const i32 n = NetRecv(tcp_, header, 1);
      if (n == 0) return true;
      if (n < 0 || !NetRecvAll(tcp_, header + 1, 7)) return false;
      if (ReadU32LE(header) != static_cast<u32>(kMsgKeepAlive) || ReadU32LE(header + 4) != 0) return false;
    }
  }
  void Close() {
    NetClose(tcp_);
    NetClose(udp_);
    tcp_ = udp_ = kNoSocket;
  }
  // Ends the stream in order, as a game that leaves does; the socket stays
  // until Close.
  void Hangup() { NetShutdown(tcp_); }
  void Reset() {
    ResetConnection(tcp_);
    tcp_ = kNoSocket;
  }
  NetSocket tcp_ = kNoSocket;

 private:
  NetSocket udp_ = kNoSocket;
};

// A listening socket on a free loopback port, standing in for a server.
class FakeServer {
 public:
  explicit FakeServer(i32 at_port = 0) {
    listen_ = NetOpenTcp();
    NetSetReuseAddress(listen_);
    NetAddress at;
    if (NetBind(listen_, NetAddress{kNetLoopback, static_cast<u16>(at_port)}) && NetListen(listen_, 4) &&
        NetLocalAddress(listen_, &at)) {
      port = at.port;
    }
  }
  ~FakeServer() {
    NetShutdown(listen_);
    if (thread_.joinable()) thread_.join();
    NetClose(peer_);
    NetClose(listen_);
  }
  // Accepts one connection and sends it `bytes`; the connection then stays
  // open until Hangup or the end of the test, unless `hangup` is set.
  void AcceptAndSend(Bytes bytes, bool hangup = false) {
    thread_ = std::thread([this, bytes, hangup] {
      NetAddress from;
      peer_ = NetAccept(listen_, &from);
      if (!bytes.empty()) NetSendAll(peer_, bytes.data(), static_cast<u32>(bytes.size()), kWaitMs);
      if (hangup) NetShutdown(peer_);
    });
  }
  void Hangup() {
    if (thread_.joinable()) thread_.join();
    NetShutdown(peer_);
  }
  void Reset() {
    if (thread_.joinable()) thread_.join();
    ResetConnection(peer_);
    peer_ = kNoSocket;
  }
  // The next frame the client sent, once the connection is accepted.
  bool ReadFrame(Got *out) {
    if (thread_.joinable()) thread_.join();
    NetSetReceiveTimeout(peer_, kWaitMs);
    u8 header[8];
    if (!NetRecvAll(peer_, header, 8)) return false;
    out->type = static_cast<i32>(ReadU32LE(header));
    out->payload.assign(ReadU32LE(header + 4), 0);
    return out->payload.empty() || NetRecvAll(peer_, out->payload.data(), static_cast<u32>(out->payload.size()));
  }
  i32 port = 0;

 private:
  NetSocket listen_ = kNoSocket;
  NetSocket peer_ = kNoSocket;
  std::thread thread_;
};

class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    char text[kNetErrorTextSize] = "";
    ASSERT_TRUE(InitializeNetwork(text)) << text;
    ASSERT_TRUE(InitializeNetwork(text)) << "a second start is a no-op";
    port_ = FindFreeLoopbackPortPair();
    ASSERT_NE(port_, 0) << "no free port pair on 127.0.0.1";
  }
  void TearDown() override {
    ShutdownClient();
    ShutdownServer();
    ReleaseManualClock();
    SetNetLiveness(NetLiveness{});
    SetConnectionLogSink(nullptr);
  }
  void StartServer(i32 limit = 8) {
    char text[kNetErrorTextSize] = "";
    ASSERT_TRUE(InitializeServer(port_, limit, text, ServerScope::Loopback)) << text;
  }
  void StartClient() {
    char text[kNetErrorTextSize] = "";
    ASSERT_TRUE(InitializeClient("localhost", port_, text, nullptr)) << text;
  }
  i32 port_ = 0;
};

TEST_F(Transport, ServerAndThreeClientsExchangeMessagesBothWays) {
  StartServer();
  ASSERT_TRUE(IsServerRunning());
  StartClient();
  std::vector<Got> handshake = Collect(ClientIncoming(), 1);
  ASSERT_EQ(handshake, (std::vector<Got>{{1004, U32(0)}})) << "the game client learns its slot";

  WirePeer a, b;
  EXPECT_EQ(a.Join(port_), 1);
  EXPECT_EQ(b.Join(port_), 2);
  std::vector<Got> joined = Collect(ServerIncoming(), 3);
  EXPECT_EQ(joined, (std::vector<Got>{{3000, U32(0)}, {3000, U32(1)}, {3000, U32(2)}}));
  EXPECT_EQ(CountClients(), 3);

  // Clients to server, over TCP and UDP.
  const std::vector<Got> up = {
      {200, Pattern(35, 1)}, {111, Pattern(20, 2)}, {212, Pattern(25, 3)}, {111, Pattern(20, 4)}, {204, {2}}};
  SendToServer(up[0].type, 35, Copy(up[0].payload));
  SendToServer(up[1].type, 20, Copy(up[1].payload));
  EXPECT_TRUE(a.Send(up[2].type, up[2].payload));
  EXPECT_TRUE(a.SendDatagram(port_, Frame(up[3].type, up[3].payload)));
  EXPECT_TRUE(b.Send(up[4].type, up[4].payload));
  std::vector<Got> arrived = Collect(ServerIncoming(), up.size());
  std::vector<Got> expected = up;
  std::sort(arrived.begin(), arrived.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(arrived, expected);

  // Server to every client: a roster by TCP, a ping by UDP. The game client
  // holds 127.0.0.1:P+1; the two later clients of the same machine cannot
  // have it, so they get the datagram types over their streams instead.
  const Got roster{201, Pattern(444, 5)};
  const Got ping{4002, U32(123456)};
  SendToClients(roster.type, 444, Copy(roster.payload));
  SendToClients(ping.type, 4, Copy(ping.payload));
  for (WirePeer *peer : {&a, &b}) {
    Got got;
    ASSERT_TRUE(peer->Read(&got));
    EXPECT_EQ(got, roster);
    ASSERT_TRUE(peer->Read(&got));
    EXPECT_EQ(got, ping);
  }
  std::vector<Got> down = CollectUntil(ClientIncoming(), [&](const std::vector<Got> &g) {
    return Contains(g, roster) && Contains(g, ping);
  });
  std::sort(down.begin(), down.end());
  EXPECT_EQ(down, (std::vector<Got>{roster, ping}));
  EXPECT_TRUE(Collect(ClientIncoming(), 1, 200).empty()) << "one datagram for the one port, not one per client";

  // A client leaves; then the server goes and the game client hears of it.
  a.Close();
  EXPECT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{3001, U32(1)}}));
  EXPECT_EQ(CountClients(), 2);
  ShutdownServer();
  EXPECT_FALSE(IsServerRunning());
  EXPECT_EQ(CountClients(), 0);
  EXPECT_EQ(Collect(ClientIncoming(), 1), (std::vector<Got>{{3001, U32(0)}}));
  EXPECT_TRUE(b.SeesClose());
}

// What the server queues waits for the flush, and then reaches the client
// whole: the stream's frames in their order and the datagrams in theirs,
// however the two were mixed in the queue.
TEST_F(Transport, QueuedMessagesGoAtTheFlushEachTransportInItsOrder) {
  StartServer();
  StartClient();
  ASSERT_EQ(Collect(ClientIncoming(), 1), (std::vector<Got>{{1004, U32(0)}}));
  ASSERT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{3000, U32(0)}}));
  const std::vector<Got> stream = {{201, Pattern(444, 1)}, {202, Pattern(1, 2)}, {203, {}}};
  const std::vector<Got> datagrams = {{4001, Pattern(20, 3)}, {111, Pattern(28, 4)}, {4002, U32(7)}};
  for (size_t i = 0; i < 3; ++i) {
    QueueToClients(stream[i].type, static_cast<i32>(stream[i].payload.size()), Copy(stream[i].payload));
    QueueToClients(datagrams[i].type, static_cast<i32>(datagrams[i].payload.size()), Copy(datagrams[i].payload));
  }
  EXPECT_EQ(ServerOutgoing().Count(), 6);
  SendServerQueue();
  EXPECT_EQ(ServerOutgoing().Count(), 0);
  std::vector<Got> got = Collect(ClientIncoming(), 6);
  std::vector<Got> tcp, udp;
  for (const Got &g : got) (IsUdpType(g.type) ? udp : tcp).push_back(g);
  EXPECT_EQ(tcp, stream);
  EXPECT_EQ(udp, datagrams);
}

// A second copy of the game on one computer finds its datagram port held by
// the first: it plays on over its stream, both ways, without a message box.
TEST_F(Transport, ClientWhoseDatagramPortIsHeldPlaysOverTheStream) {
  NetSocket holder = NetOpenUdp();
  ASSERT_TRUE(NetBind(holder, NetAddress{kNetLoopback, static_cast<u16>(port_ + 1)}));
  NetSetReceiveTimeout(holder, 300);
  std::vector<std::string> boxes;
  SetMessageBoxHandler([&boxes](const char *caption, const char *, MessageBoxKind) {
    boxes.push_back(caption);
    return MessageBoxAnswer::Ok;
  });
  StartServer();
  StartClient();
  ASSERT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{3000, U32(0)}}));

  const Got state{111, Pattern(20, 7)};
  SendToServer(state.type, 20, Copy(state.payload));
  EXPECT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{state})) << "its own state goes over the stream";
  SendToClients(state.type, 20, Copy(state.payload));
  std::vector<Got> down = CollectUntil(ClientIncoming(), [&](const std::vector<Got> &g) { return Contains(g, state); });
  EXPECT_TRUE(Contains(down, state)) << "the others' states come back over the stream";
  u8 stray[64];
  NetAddress from;
  EXPECT_LE(NetRecvFrom(holder, stray, sizeof stray, &from), 0) << "nothing reaches the program holding the port";
  EXPECT_TRUE(boxes.empty());
  SetMessageBoxHandler(nullptr);
  NetClose(holder);
}

// A client that takes every type over its stream gets a flush's frames
// there in the order they were queued, datagram types among them.
TEST_F(Transport, AStreamOnlyClientGetsAFlushInTheOrderItWasQueued) {
  NetSocket holder = NetOpenUdp();
  ASSERT_TRUE(NetBind(holder, NetAddress{kNetLoopback, static_cast<u16>(port_ + 1)}));
  SetMessageBoxHandler([](const char *, const char *, MessageBoxKind) { return MessageBoxAnswer::Ok; });
  StartServer();
  StartClient();
  ASSERT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{3000, U32(0)}}));
  // Its own datagram types over the stream tell the server how it listens.
  const Got state{111, Pattern(20, 7)};
  SendToServer(state.type, 20, Copy(state.payload));
  ASSERT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{state}));
  CollectUntil(ClientIncoming(), [](const std::vector<Got> &g) { return Contains(g, Got{1004, U32(0)}); });

  const std::vector<Got> queued = {{201, Pattern(30, 1)}, {4001, Pattern(20, 2)}, {202, {}}, {111, Pattern(28, 3)}};
  for (const Got &q : queued) QueueToClients(q.type, static_cast<i32>(q.payload.size()), Copy(q.payload));
  SendServerQueue();
  EXPECT_EQ(Collect(ClientIncoming(), queued.size()), queued);
  SetMessageBoxHandler(nullptr);
  NetClose(holder);
}

// A server whose own UDP port is held by another program runs over TCP
// alone. Its clients take datagrams only from that port, so it sends them
// every type over their streams, in the order it was queued.
TEST_F(Transport, ServerWhoseDatagramPortIsHeldSendsEverythingOverTheStream) {
  NetSocket holder = NetOpenUdp();
  ASSERT_TRUE(NetBind(holder, NetAddress{kNetLoopback, static_cast<u16>(port_)}));
  SetMessageBoxHandler([](const char *, const char *, MessageBoxKind) { return MessageBoxAnswer::Ok; });
  StartServer();
  StartClient();
  ASSERT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{3000, U32(0)}}));
  ASSERT_EQ(Collect(ClientIncoming(), 1), (std::vector<Got>{{1004, U32(0)}}));

  const Got ping{4002, U32(99)};
  SendToClients(ping.type, 4, Copy(ping.payload));
  EXPECT_EQ(Collect(ClientIncoming(), 1), (std::vector<Got>{ping}));
  const std::vector<Got> queued = {{111, Pattern(28, 1)}, {201, Pattern(30, 2)}, {4001, Pattern(20, 3)}};
  for (const Got &q : queued) QueueToClients(q.type, static_cast<i32>(q.payload.size()), Copy(q.payload));
  SendServerQueue();
  EXPECT_EQ(Collect(ClientIncoming(), queued.size()), queued);
  EXPECT_EQ(CountClients(), 1) << "the client stays connected";
  SetMessageBoxHandler(nullptr);
  NetClose(holder);
}

TEST_F(Transport, FullServerRefusesTheNextClient) {
  StartServer(1);
  WirePeer first;
  EXPECT_EQ(first.Join(port_), 0);

  WirePeer refused;
  ASSERT_TRUE(refused.Connect(port_));
  u8 answer[8];
  ASSERT_TRUE(NetRecvAll(refused.tcp_, answer, sizeof answer));
  EXPECT_NE(ReadU32LE(answer), kNetworkMagic);
  EXPECT_TRUE(refused.SeesClose());

  char text[kNetErrorTextSize] = "untouched";
  EXPECT_FALSE(InitializeClient("127.0.0.1", port_, text, nullptr));
  EXPECT_STREQ(text, "untouched") << "a refused handshake writes no text";

  EXPECT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{3000, U32(0)}}));
  EXPECT_EQ(CountClients(), 1);
}

TEST_F(Transport, OversizedFrameLengthDropsOnlyThatConnection) {
  StartServer();
  WirePeer liar, honest;
  ASSERT_EQ(liar.Join(port_), 0);
  ASSERT_EQ(honest.Join(port_), 1);
  ASSERT_EQ(Collect(ServerIncoming(), 2).size(), 2u);

  Bytes header(8);
  WriteU32LE(header.data(), 212);
  WriteU32LE(header.data() + 4, kMaxPayloadSize + 1);
  Bytes rest = Pattern(64, 0);
  header.insert(header.end(), rest.begin(), rest.end());
  EXPECT_TRUE(liar.SendRaw(header));
  EXPECT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{3001, U32(0)}}));
  EXPECT_TRUE(liar.SeesClose());
  EXPECT_EQ(CountClients(), 1);

  EXPECT_TRUE(honest.Send(212, Pattern(25, 7)));
  EXPECT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{212, Pattern(25, 7)}}));

  // The game's own oversized payload is refused on the way out; the next message goes through.
  u8 *big = NetAlloc(kMaxPayloadSize + 1, __LINE__, __FILE__);
  std::memset(big, 1, kMaxPayloadSize + 1);
  SendToClients(201, static_cast<i32>(kMaxPayloadSize + 1), big);
  SendToClients(211, 1, Copy({1}));
  Got got;
  ASSERT_TRUE(honest.Read(&got));
  EXPECT_EQ(got, (Got{211, {1}}));
}

TEST_F(Transport, PeersCannotForgeConnectionEventsOrTheSlotFrame) {
  // Server side: a client sends local event and handshake types by TCP and UDP.
  StartServer();
  WirePeer peer;
  ASSERT_EQ(peer.Join(port_), 0);
  ASSERT_EQ(Collect(ServerIncoming(), 1).size(), 1u);
  for (i32 type : {3000, 3001, 1004}) {
    EXPECT_TRUE(peer.Send(type, U32(5)));
    EXPECT_TRUE(peer.SendDatagram(port_, Frame(type, U32(5))));
  }
  const Got tcpMarker{212, Pattern(25, 1)};
  const Got udpMarker{111, Pattern(20, 2)};
  EXPECT_TRUE(peer.Send(tcpMarker.type, tcpMarker.payload));
  EXPECT_TRUE(peer.SendDatagram(port_, Frame(udpMarker.type, udpMarker.payload)));
  std::vector<Got> got = CollectUntil(ServerIncoming(), [&](const std::vector<Got> &g) {
    return Contains(g, tcpMarker) && Contains(g, udpMarker);
  });
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<Got>{udpMarker, tcpMarker}));
  EXPECT_EQ(CountClients(), 1);
  ShutdownServer();

  // Client side: a server that sends a second slot frame and a forged loss.
  FakeServer fake(port_);
  ASSERT_NE(fake.port, 0);
  Bytes stream = U32(kNetworkMagic);
  for (const Bytes &f : {Frame(1004, U32(3)), Frame(3001, U32(0)), Frame(1004, U32(5)), Frame(212, Pattern(25, 3))}) {
    stream.insert(stream.end(), f.begin(), f.end());
  }
  fake.AcceptAndSend(stream);
  char text[kNetErrorTextSize] = "";
  ASSERT_TRUE(InitializeClient("127.0.0.1", fake.port, text, nullptr)) << text;
  std::vector<Got> heard = CollectUntil(ClientIncoming(), [](const std::vector<Got> &g) {
    return !g.empty() && g.back().type == 212;
  });
  EXPECT_EQ(heard, (std::vector<Got>{{1004, U32(3)}, {212, Pattern(25, 3)}}));

  // Datagrams count only from the server's own address and port, and only
  // in the types that travel by datagram; the rest are counted as dropped.
  WirePeer stranger, serverPort;
  ASSERT_TRUE(serverPort.BindUdp(fake.port));
  const u64 dropped = ClientIncoming().DroppedCount();
  EXPECT_TRUE(stranger.SendDatagram(fake.port + 1, Frame(4002, U32(7))));
  for (i32 type : {3001, 1004, 212, 4002}) EXPECT_TRUE(serverPort.SendDatagram(fake.port + 1, Frame(type, U32(9))));
  EXPECT_EQ(Collect(ClientIncoming(), 1), (std::vector<Got>{{4002, U32(9)}}));
  EXPECT_EQ(ClientIncoming().DroppedCount(), dropped + 4);

  // A real loss is still reported.
  fake.Hangup();
  EXPECT_EQ(Collect(ClientIncoming(), 1), (std::vector<Got>{{3001, U32(0)}}));
}

TEST_F(Transport, ShortLyingAndStrangersDatagramsAreIgnored) {
  StartServer();
  const Bytes state = Frame(111, Pattern(20, 4));
  WirePeer stranger;
  // Nobody is connected yet: 127.0.0.1 is not a client's address. The
  // server is waited on until it has dropped the datagram: read only after
  // the join below (a busy machine), it would rightly count as the client's.
  const u64 dropped = ServerIncoming().DroppedCount();
  EXPECT_TRUE(stranger.SendDatagram(port_, state));
  EXPECT_TRUE(DropsReach(dropped + 1));
  EXPECT_TRUE(Collect(ServerIncoming(), 1, 50).empty());

  WirePeer peer;
  ASSERT_EQ(peer.Join(port_), 0);
  ASSERT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{3000, U32(0)}}));
  Bytes lying = Frame(111, Pattern(4, 1));
  WriteU32LE(lying.data() + 4, 20);
  for (const Bytes &bad : {Bytes{}, Bytes{111, 0, 0, 0, 0}, lying}) EXPECT_TRUE(peer.SendDatagram(port_, bad));
  EXPECT_TRUE(peer.SendDatagram(port_, state));
  EXPECT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{111, Pattern(20, 4)}}))
      << "only the well-formed datagram arrives, and the server still listens after the bad ones";

  // Once the client has left, its address is a stranger's again.
  peer.Close();
  ASSERT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{3001, U32(0)}}));
  const u64 droppedAfter = ServerIncoming().DroppedCount();
  EXPECT_TRUE(stranger.SendDatagram(port_, state));
  EXPECT_TRUE(DropsReach(droppedAfter + 1));
  EXPECT_TRUE(Collect(ServerIncoming(), 1, 50).empty());
}

TEST_F(Transport, ShutdownWakesBlockedThreadsAndTheSamePortServesAgainAtOnce) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    StartServer();
    StartClient();
    WirePeer peer;
    ASSERT_EQ(peer.Join(port_), 1);
    // Only this round's events: nothing left over from the last one.
    EXPECT_EQ(Collect(ServerIncoming(), 2), (std::vector<Got>{{3000, U32(0)}, {3000, U32(1)}}));
    EXPECT_EQ(Collect(ClientIncoming(), 1), (std::vector<Got>{{1004, U32(0)}}));

    // Every thread is now blocked: accept, two TCP reads, two UDP reads.
    Clock::time_point start = Clock::now();
    ShutdownClient();
    ShutdownServer();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(took, 1000) << "shutdown waited on a blocked thread";
    EXPECT_FALSE(IsServerRunning());
    EXPECT_EQ(CountClients(), 0);
    EXPECT_TRUE(IsServerQueueEmpty());
    EXPECT_TRUE(IsClientQueueEmpty());
    EXPECT_TRUE(peer.SeesClose());
  }
}

TEST_F(Transport, ClientThatStopsReadingIsDroppedWithoutStallingTheServer) {
  StartServer();
  WirePeer sleeper;
  ASSERT_EQ(sleeper.Join(port_, true), 0);
  ASSERT_EQ(Collect(ServerIncoming(), 1).size(), 1u);

  const Bytes payload = Pattern(kMaxPayloadSize, 3);
  long longest = 0;
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (CountClients() > 0 && Clock::now() < deadline) {
    Clock::time_point start = Clock::now();
    SendToClients(212, static_cast<i32>(payload.size()), Copy(payload));
    longest = std::max<long>(longest, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  }
  EXPECT_EQ(CountClients(), 0);
  // A send never waits on the peer: what it leaves unread piles up to the
  // backlog's limit, and then it is dropped.
  EXPECT_LT(longest, 100L) << "one send stalled the game thread";
  EXPECT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{3001, U32(0)}}));
}

std::vector<std::string> g_logLines;
std::mutex g_logLock;
void KeepLogLine(const char *line) {
  std::lock_guard<std::mutex> guard(g_logLock);
  g_logLines.push_back(line);
}
std::vector<std::string> LogLines() {
  std::lock_guard<std::mutex> guard(g_logLock);
  return g_logLines;
}

bool StartsWith(const std::string &text, const std::string &start) { return text.rfind(start, 0) == 0; }

TEST_F(Transport, SilenceIsJudgedByTheNetworkThreadsOnBothSidesWithNoGameThreadRunning) {
  // Nothing here steps a game: only the transport's own threads can keep
  // the connections alive or give them up. Short figures, on the wall clock.
  const NetLiveness quick = fixture::QuickLiveness();
  SetNetLiveness(quick);
  g_logLines.clear();
  SetConnectionLogSink(KeepLogLine);
  const u32 before = GetWallMilliseconds();
  StartServer();
  WirePeer silent, talker;
  ASSERT_EQ(silent.Join(port_), 0);
  ASSERT_EQ(talker.Join(port_), 1);
  ASSERT_EQ(Collect(ServerIncoming(), 2).size(), 2u);
  // The talker's network goes on speaking, as a game's does whatever its
  // game thread is doing; the other says nothing after its join.
  fixture::KeepTalking voice(quick.keepAliveMs, [&talker] { talker.Send(kMsgKeepAlive, {}); });

  // The server keeps both alive meanwhile.
  Got got;
  ASSERT_TRUE(silent.ReadAny(&got));
  EXPECT_EQ(got, (Got{kMsgKeepAlive, {}}));

  // The silent one goes, no sooner than the bound, reported lost with its
  // reason; the talker, connected as long, stays.
  EXPECT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{3001, U32(0)}}));
  EXPECT_GE(GetWallMilliseconds() - before, quick.clientSilenceMs);
  EXPECT_TRUE(silent.SeesClose());
  EXPECT_EQ(CountClients(), 1);
  voice.Stop();
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(StartsWith(lines[0], "net: server slot 0: lost: nothing heard for ")) << lines[0];

  // The client side: a server that sent its handshake and then nothing. The
  // client keeps it alive too, and gives it up past its own bound.
  ShutdownServer();
  g_logLines.clear();
  FakeServer mute;
  ASSERT_NE(mute.port, 0);
  Bytes hello = U32(kNetworkMagic);
  const Bytes slot = Frame(1004, U32(0));
  hello.insert(hello.end(), slot.begin(), slot.end());
  mute.AcceptAndSend(hello);
  char text[kNetErrorTextSize] = "";
  const u32 connected = GetWallMilliseconds();
  ASSERT_TRUE(InitializeClient("127.0.0.1", mute.port, text, nullptr)) << text;
  ASSERT_EQ(Collect(ClientIncoming(), 1), (std::vector<Got>{{1004, U32(0)}}));
  ASSERT_TRUE(mute.ReadFrame(&got));
  EXPECT_EQ(got, (Got{kMsgKeepAlive, {}}));
  EXPECT_EQ(Collect(ClientIncoming(), 1), (std::vector<Got>{{3001, U32(0)}}));
  EXPECT_GE(GetWallMilliseconds() - connected, quick.serverSilenceMs);
  lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(StartsWith(lines[0], "net: client: lost: nothing heard from the server for ")) << lines[0];
}

// A connection's line tells one that either end closed (a player's Quit, a
// round change, a program that ended) from one that broke. Silence has its
// own test above.
TEST_F(Transport, TheLineOfAConnectionThatEndsTellsAClosedOneFromALostOne) {
  SetConnectionLogSink(KeepLogLine);
  Bytes oversized(8 + 16, 0);
  WriteU32LE(oversized.data(), 212);
  WriteU32LE(oversized.data() + 4, kMaxPayloadSize + 1);
  struct Case {
    const char *name;
    std::function<void(WirePeer &)> end;
    const char *line;
  };
  const Case serverSide[] = {
      {"an orderly close", [](WirePeer &p) { p.Hangup(); }, "net: server slot 0: closed: the other side closed it"},
      {"a reset", [](WirePeer &p) { p.Reset(); },
       "net: server slot 0: lost: the connection failed (Connection reset by peer)"},
      {"a bad frame", [&oversized](WirePeer &p) { p.SendRaw(oversized); },
       "net: server slot 0: lost: a bad frame (a payload of more than 4088 bytes announced)"},
  };
  StartServer();
  for (const Case &c : serverSide) {
    SCOPED_TRACE(c.name);
    g_logLines.clear();
    WirePeer peer;
    ASSERT_EQ(peer.Join(port_), 0);
    ASSERT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{3000, U32(0)}}));
    c.end(peer);
    // The game hears of it all the same, however it ended.
    ASSERT_EQ(Collect(ServerIncoming(), 1), (std::vector<Got>{{3001, U32(0)}}));
    EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
  }
  g_logLines.clear();
  WirePeer stays;
  ASSERT_EQ(stays.Join(port_), 0);
  ShutdownServer();
  EXPECT_EQ(LogLines(), std::vector<std::string>{"net: server slot 0: closed: the server stopped"});

  // The game's client, and a server of the test's own that goes.
  struct ServerEnd {
    const char *name;
    std::function<void(FakeServer &)> end;  // null: this game leaves
    const char *line;
  };
  const ServerEnd clientSide[] = {
      {"an orderly close", [](FakeServer &f) { f.Hangup(); }, "net: client: closed: the other side closed it"},
      {"a reset", [](FakeServer &f) { f.Reset(); },
       "net: client: lost: the connection failed (Connection reset by peer)"},
      {"this game leaving", nullptr, "net: client: closed: this game closed it"},
  };
  Bytes hello = U32(kNetworkMagic);
  const Bytes slot = Frame(1004, U32(0));
  hello.insert(hello.end(), slot.begin(), slot.end());
  for (const ServerEnd &c : clientSide) {
    SCOPED_TRACE(c.name);
    g_logLines.clear();
    FakeServer server;
    ASSERT_NE(server.port, 0);
    server.AcceptAndSend(hello);
    char text[kNetErrorTextSize] = "";
    ASSERT_TRUE(InitializeClient("127.0.0.1", server.port, text, nullptr)) << text;
    ASSERT_EQ(Collect(ClientIncoming(), 1), (std::vector<Got>{{1004, U32(0)}}));
    if (c.end) {
      c.end(server);
      ASSERT_EQ(Collect(ClientIncoming(), 1), (std::vector<Got>{{3001, U32(0)}}));
    }
    ShutdownClient();  // joins the receive thread: its line is written by then
    EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
  }
}

TEST_F(Transport, AClientWhoseQueueOverflowsEndsTheConnectionInsteadOfSkippingAMessage) {
  // The server says more than the client's queue holds while the game reads
  // none of it: every frame is numbered, so a skipped one shows.
  FakeServer flood;
  ASSERT_NE(flood.port, 0);
  Bytes bytes = U32(kNetworkMagic);
  auto append = [&bytes](const Bytes &frame) { bytes.insert(bytes.end(), frame.begin(), frame.end()); };
  append(Frame(1004, U32(0)));
  const u32 sent = kClientIncomingLimit + 100;
  for (u32 i = 0; i < sent; ++i) append(Frame(212, U32(i)));
  flood.AcceptAndSend(bytes);
  char text[kNetErrorTextSize] = "";
  ASSERT_TRUE(InitializeClient("127.0.0.1", flood.port, text, nullptr)) << text;

  // The connection ends by itself, the server never hanging up: the queue
  // holds its fill and the loss after it.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
  while (ClientIncoming().Count() <= static_cast<int>(kClientIncomingLimit) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::vector<Got> got = CollectUntil(
      ClientIncoming(), [](const std::vector<Got> &g) { return !g.empty() && g.back().type == 3001; }, 200);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), (Got{3001, U32(0)}));
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got.front(), (Got{1004, U32(0)}));
  // In order, with none missing, up to where the connection ended.
  for (size_t i = 1; i + 1 < got.size(); ++i) ASSERT_EQ(got[i], (Got{212, U32(static_cast<u32>(i - 1))}));
  EXPECT_LT(got.size() - 2, static_cast<size_t>(sent));
}

TEST_F(Transport, StartFailuresAreReported) {
  // A server cannot take a port another program listens on.
  FakeServer busy;
  ASSERT_NE(busy.port, 0);
  char text[kNetErrorTextSize] = "";
  EXPECT_FALSE(InitializeServer(busy.port, 8, text, ServerScope::Loopback));
  EXPECT_STREQ(text, "Error in InitializeServer: bind(): Address already in use");

  // Nobody listens on a port that is bound but not listening.
  NetSocket closed = NetOpenTcp();
  NetAddress at;
  ASSERT_TRUE(NetBind(closed, NetAddress{kNetLoopback, 0}) && NetLocalAddress(closed, &at));
  std::strcpy(text, "");
  EXPECT_FALSE(InitializeClient("127.0.0.1", at.port, text, nullptr));
  EXPECT_STREQ(text, "Error in InitializeClient(): connect()");
  NetClose(closed);

  struct Case {
    const char *name;
    Bytes sent;
    bool hangup;
  } cases[] = {
      {"wrong magic", U32(0xDEADBEEF), false},
      {"half the magic, then closed", Bytes{0x42, 0x4F}, true},
      {"silence", Bytes{}, false},
  };
  for (const Case &c : cases) {
    FakeServer fake;
    ASSERT_NE(fake.port, 0);
    fake.AcceptAndSend(c.sent, c.hangup);
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(InitializeClient("127.0.0.1", fake.port, text, nullptr)) << c.name;
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(took, kNetHandshakeTimeoutMs + 2000) << c.name;
  }
  EXPECT_TRUE(IsClientQueueEmpty());
}

}  // namespace
