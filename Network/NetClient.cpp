#include "Network/NetClient.h"

#include <chrono>
#include <cstdio>

#include "Network/ConnectAttempt.h"
#include "Network/ConnectionLog.h"
#include "Network/FrameReceiver.h"
#include "Network/Framing.h"
#include "Network/Liveness.h"
#include "Network/MessageQueue.h"
#include "Network/Network.h"
#include "Platform/clock.h"
#include "Platform/messagebox.h"

namespace {

void SetError(char *errorText, const char *text) {
  if (errorText) std::snprintf(errorText, kNetErrorTextSize, "%s", text);
}

// The address this machine reached the server over: the server sends its
// datagrams there, and no other interface needs to hear them (a game on
// this machine keeps its UDP port off the network; a second game on the
// same machine can take the same port on another of its addresses).
u32 UdpBindAddress(NetSocket tcp, u32 serverIp) {
  NetAddress local;
  if (NetLocalAddress(tcp, &local) && local.ip != kNetAnyAddress) return local.ip;
  return NetIsLoopback(serverIp) ? kNetLoopback : kNetAnyAddress;
}

void PushConnectionLost() {
  u8 *payload = NetAlloc(4, __LINE__, __FILE__);
  if (!payload) return;
  WriteU32LE(payload, 0);
  ClientIncoming().Push(kMsgDisconnected, 4, payload);
}

}  // namespace

CnetClient::~CnetClient() { Stop(); }

bool CnetClient::Start(const char *host, i32 port, u32 magic, char *errorText) {
  CconnectAttempt attempt;
  attempt.Begin(host, port, magic);
  if (attempt.Wait() != CconnectAttempt::Status::Connected) {
    if (attempt.ErrorText()[0]) SetError(errorText, attempt.ErrorText());
    return false;
  }
  return Adopt(attempt.TakeSocket(), attempt.ServerIp(), port);
}

bool CnetClient::Adopt(NetSocket tcp, u32 ip, i32 port) {
  if (started_) Stop();
  NetSetNoDelay(tcp);

  udpSend_ = NetOpenUdp();
  if (udpSend_ == kNoSocket) {
    ShowMessageBox("couldn't create DGRAM socket", "Error");
    NetClose(tcp);
    return false;
  }
  // On the address this machine reached the server over. When another
  // program holds the port there (a second copy of the game on this
  // computer), the game goes on over the stream: the datagram types are sent
  // over it, which also tells the server to answer the same way.
  udpReceive_ = NetOpenUdp();
  const NetAddress udpAt{UdpBindAddress(tcp, ip), static_cast<u16>(port + 1)};
  if (udpReceive_ != kNoSocket && !NetBind(udpReceive_, udpAt)) {
    NetClose(udpReceive_);
    udpReceive_ = kNoSocket;
  }
  if (udpReceive_ == kNoSocket) {
    std::fprintf(stderr, "UDP port %d is taken: playing over the stream connection\n", port + 1);
  }
  serverUdp_ = NetAddress{ip, static_cast<u16>(port)};

  tcp_ = tcp;
  broken_ = false;
  backlog_.Clear();
  endReason_[0] = 0;
  liveness_ = GetNetLiveness();
  heardAt_.store(GetWallMilliseconds());
  keptAliveAt_ = heardAt_.load();
  stop_.store(false);
  started_ = true;
  receiveThread_ = std::thread(&CnetClient::ReceiveLoop, this);
  if (udpReceive_ != kNoSocket) udpThread_ = std::thread(&CnetClient::UdpLoop, this);
  keeper_.Start(liveness_.periodMs, [this] { KeepAlive(GetWallMilliseconds()); });
  return true;
}

void CnetClient::Stop() {
  if (!started_) return;
  stop_.store(true);
  keeper_.Stop();
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (tcp_ != kNoSocket) NetShutdown(tcp_);
  }
  if (receiveThread_.joinable()) receiveThread_.join();
  NetShutdown(udpReceive_);
  if (udpThread_.joinable()) udpThread_.join();
  NetClose(udpReceive_);
  NetClose(udpSend_);
  udpReceive_ = udpSend_ = kNoSocket;
  started_ = false;
}

void CnetClient::ReceiveLoop() {
  NetSocket s;
  {
    std::lock_guard<std::mutex> guard(lock_);
    s = tcp_;
  }
  bool firstFrame = true;
  // Once a stream frame is refused for want of room, nothing after it can be
  // applied in order: the connection ends instead, as lost.
  char refusal[96] = {};
  const StreamEnd end = ReceiveFrames(s, stop_, [this, &firstFrame, &refusal](NetMessage &m) {
    heardAt_.store(GetWallMilliseconds());
    // The slot frame belongs to the handshake; one arriving later would
    // hand this client somebody else's player id.
    const bool handshake = m.type == kMsgSlotAssigned && firstFrame;
    firstFrame = false;
    if (m.type == kMsgKeepAlive) {
      NetFree(m.data);
    } else if (IsLocalEventType(m.type) || (m.type == kMsgSlotAssigned && !handshake)) {
      NetFree(m.data);
      ClientIncoming().CountDrop();
    } else if (!ClientIncoming().Offer(m.type, m.length, m.data, 0) && !IsUdpType(m.type)) {
      std::snprintf(refusal, sizeof refusal, "its incoming queue is full (%d messages wait for the game)",
                    ClientIncoming().Count());
      return false;
    }
    return true;
  });

  std::lock_guard<std::mutex> guard(lock_);
  if (stop_.load()) {
    LogConnectionEnd("client", false, "this game closed it");
  } else if (endReason_[0] || refusal[0]) {
    // This side gave the connection up; the stream's end is only the echo
    // of its own shutdown.
    LogConnectionEnd("client", true, endReason_[0] ? endReason_ : refusal);
  } else {
    LogConnectionEnd("client", end.Lost(), end.text);
  }
  NetClose(tcp_);
  tcp_ = kNoSocket;
  if (!stop_.load()) PushConnectionLost();
}

void CnetClient::Break(const char *reason) {
  if (tcp_ == kNoSocket || broken_) return;
  std::snprintf(endReason_, sizeof endReason_, "%s", reason);
  NetShutdown(tcp_);
  broken_ = true;
  backlog_.Clear();
}

void CnetClient::KeepAlive(u32 now) {
  std::lock_guard<std::mutex> guard(lock_);
  if (tcp_ == kNoSocket || broken_) return;
  // Signed: a receive thread may have stamped a moment after `now`.
  const i32 silent = static_cast<i32>(now - heardAt_.load());
  if (silent > static_cast<i32>(liveness_.serverSilenceMs)) {
    char reason[96];
    std::snprintf(reason, sizeof reason, "nothing heard from the server for %.1f s", silent / 1000.0);
    Break(reason);
    return;
  }
  u8 keepAlive[kFrameHeaderSize];
  WriteU32LE(keepAlive, static_cast<u32>(kMsgKeepAlive));
  WriteU32LE(keepAlive + 4, 0);
  const bool due = static_cast<i32>(now - keptAliveAt_) >= static_cast<i32>(liveness_.keepAliveMs);
  char why[96];
  if (!backlog_.Send(tcp_, keepAlive, due ? kFrameHeaderSize : 0, why)) {
    Break(why);
    return;
  }
  if (due) keptAliveAt_ = now;
}

void CnetClient::UdpLoop() {
  u8 buffer[kMaxFrameSize];
  while (!stop_.load()) {
    NetAddress from;
    i32 n = NetRecvFrom(udpReceive_, buffer, sizeof buffer, &from);
    if (stop_.load()) break;
    // A stray empty datagram or a passing error is no reason to end the
    // game; a lost server shows up on the TCP connection.
    if (n <= 0) continue;
    // Only the server speaks to this port, from its own address and port,
    // and only in the types that travel by datagram.
    NetMessage m{0, 0, nullptr};
    if (from.ip != serverUdp_.ip || from.port != serverUdp_.port ||
        ReadDatagram(buffer, static_cast<u32>(n), &m) != DatagramStatus::Accepted) {
      ClientIncoming().CountDrop();
      continue;
    }
    if (!IsUdpType(m.type)) {
      NetFree(m.data);
      ClientIncoming().CountDrop();
      continue;
    }
    heardAt_.store(GetWallMilliseconds());
    ClientIncoming().Offer(m.type, m.length, m.data, 0);
  }
}

bool CnetClient::SendFrame(const u8 *frame, u32 size, bool udp) {
  std::lock_guard<std::mutex> guard(lock_);
  if (tcp_ == kNoSocket || broken_) return false;
  if (udp && udpReceive_ != kNoSocket) {
    // A datagram the socket has no room for now is lost like any other:
    // never a reason to end the game, nor to wait.
    NetSendToMany(udpSend_, &frame, &size, 1, serverUdp_);
    return true;
  }
  char why[96];
  if (!backlog_.Send(tcp_, frame, size, why)) {
    Break(why);
    return false;
  }
  return true;
}

bool CnetClient::IsConnected() const {
  std::lock_guard<std::mutex> guard(lock_);
  return tcp_ != kNoSocket && !broken_;
}
