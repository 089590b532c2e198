#include "Network/NetClient.h"

#include <cstdio>

#include "Network/ConnectAttempt.h"
#include "Network/FrameReceiver.h"
#include "Network/Framing.h"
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
  NetSetSendTimeout(udpSend_, kNetSendTimeoutMs);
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
  heardAt_.store(GetMilliseconds());
  silenceCheckedAt_ = heardAt_.load();
  stop_.store(false);
  started_ = true;
  receiveThread_ = std::thread(&CnetClient::ReceiveLoop, this);
  if (udpReceive_ != kNoSocket) udpThread_ = std::thread(&CnetClient::UdpLoop, this);
  return true;
}

void CnetClient::Stop() {
  if (!started_) return;
  stop_.store(true);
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
  bool overflowed = false;
  ReceiveFrames(s, stop_, [this, s, &firstFrame, &overflowed](NetMessage &m) {
    heardAt_.store(GetMilliseconds());
    if (overflowed) {
      NetFree(m.data);
      ClientIncoming().CountDrop();
      return;
    }
    // The slot frame belongs to the handshake; one arriving later would
    // hand this client somebody else's player id.
    const bool handshake = m.type == kMsgSlotAssigned && firstFrame;
    firstFrame = false;
    if (IsLocalEventType(m.type) || (m.type == kMsgSlotAssigned && !handshake)) {
      NetFree(m.data);
      ClientIncoming().CountDrop();
    } else if (!ClientIncoming().Offer(m.type, m.length, m.data, 0) && !IsUdpType(m.type)) {
      overflowed = true;
      NetShutdown(s);
    }
  });

  std::lock_guard<std::mutex> guard(lock_);
  NetClose(tcp_);
  tcp_ = kNoSocket;
  if (!stop_.load()) PushConnectionLost();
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
    heardAt_.store(GetMilliseconds());
    ClientIncoming().Offer(m.type, m.length, m.data, 0);
  }
}

bool CnetClient::SendFrame(const u8 *frame, u32 size, bool udp) {
  std::lock_guard<std::mutex> guard(lock_);
  if (tcp_ == kNoSocket || broken_) return false;
  udp = udp && udpReceive_ != kNoSocket;
  bool ok = udp ? NetSendTo(udpSend_, frame, size, serverUdp_) == static_cast<i32>(size)
                : NetSendAll(tcp_, frame, size, kNetSendTimeoutMs);
  if (!ok) {
    NetShutdown(tcp_);
    broken_ = true;
  }
  return ok;
}

bool CnetClient::IsConnected() const {
  std::lock_guard<std::mutex> guard(lock_);
  return tcp_ != kNoSocket && !broken_;
}

void CnetClient::DropIfSilent(u32 silenceMs) {
  const u32 now = GetMilliseconds();
  const bool stalled = now - silenceCheckedAt_ > kNetStallMs;
  silenceCheckedAt_ = now;
  if (stalled) heardAt_.store(now);
  std::lock_guard<std::mutex> guard(lock_);
  if (tcp_ == kNoSocket || broken_ || now - heardAt_.load() <= silenceMs) return;
  NetShutdown(tcp_);
  broken_ = true;
}
