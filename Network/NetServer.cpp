#include "Network/NetServer.h"

#include <chrono>
#include <cstdio>

#include "Network/ConnectionLog.h"
#include "Network/FrameReceiver.h"
#include "Network/Framing.h"
#include "Network/MessageQueue.h"
#include "Network/Liveness.h"
#include "Network/Network.h"
#include "Platform/clock.h"

namespace {

void SetError(char *errorText, const char *text) {
  if (errorText) std::snprintf(errorText, kNetErrorTextSize, "%s", text);
}

// The text and the reason after it, so the player knows what to change (a
// port another program holds, one this user may not take); cut to the
// buffer and always terminated.
void SetErrorWithReason(char *errorText, const char *text, const char *reason) {
  if (errorText) std::snprintf(errorText, kNetErrorTextSize, "%s: %s", text, reason);
}

constexpr const char *kBindFailed = "Error in InitializeServer: bind()";

// A connection event: the slot index as its u32 payload. Always queued: a
// lost 3001 would leave the slot's player in the game for good.
void PushSlotEvent(i32 type, u32 slot) {
  u8 *payload = NetAlloc(4, __LINE__, __FILE__);
  if (!payload) return;
  WriteU32LE(payload, slot);
  ServerIncoming().Push(type, 4, payload, static_cast<u8>(1u << slot));
}

}  // namespace

CnetServer::~CnetServer() { Stop(); }

bool CnetServer::Start(i32 port, i32 clientLimit, ServerScope scope, u32 magic, char *errorText) {
  if (started_) Stop();
  if (port <= 0 || port > 65534) {
    // The clients' UDP port is port + 1; it has to exist too.
    char reason[64];
    std::snprintf(reason, sizeof reason, "port %d is not one from 1 to 65534", port);
    SetErrorWithReason(errorText, kBindFailed, reason);
    return false;
  }
  u32 bindIp = scope == ServerScope::Loopback ? kNetLoopback : kNetAnyAddress;

  listen_ = NetOpenTcp();
  if (listen_ == kNoSocket) {
    SetError(errorText, "Error in InitializeServer: socket()");
    return false;
  }
  // Every round rebinds the same port while the last round's connections
  // may still linger in TIME_WAIT.
  NetSetReuseAddress(listen_);
  if (!NetBind(listen_, NetAddress{bindIp, static_cast<u16>(port)})) {
    SetErrorWithReason(errorText, kBindFailed, NetLastErrorText());
    NetClose(listen_);
    listen_ = kNoSocket;
    return false;
  }
  if (!NetListen(listen_, 0x7FFFFFFF)) {
    SetError(errorText, "Error in InitializeServer():listen()");
    NetClose(listen_);
    listen_ = kNoSocket;
    return false;
  }

  magic_ = magic;
  port_ = port;
  clientLimit_ = clientLimit < 0 ? 0 : (clientLimit > kMaxSlots ? kMaxSlots : clientLimit);
  stop_.store(false);
  refusing_.store(false);
  liveness_ = GetNetLiveness();

  // The server still runs over TCP alone when its UDP port is taken: every
  // client then gets everything over its stream (SendFrames).
  // The datagrams leave from this socket too, on the game thread, without
  // waiting (SendFrames).
  OpenUdpReceiveSocket(port, bindIp, &udpReceive_);

  started_ = true;
  if (udpReceive_ != kNoSocket) udpThread_ = std::thread(&CnetServer::UdpLoop, this);
  acceptThread_ = std::thread(&CnetServer::AcceptLoop, this);
  keeper_.Start(liveness_.periodMs, [this] { KeepSlotsAlive(GetWallMilliseconds()); });
  return true;
}

void CnetServer::Stop() {
  if (!started_) return;
  stop_.store(true);
  keeper_.Stop();

  // No new slot can appear once the accept thread is gone.
  NetShutdown(listen_);
  if (acceptThread_.joinable()) acceptThread_.join();
  NetShutdown(udpReceive_);
  if (udpThread_.joinable()) udpThread_.join();

  for (Slot &slot : slots_) {
    {
      std::lock_guard<std::mutex> guard(slot.lock);
      if (slot.socket != kNoSocket) NetShutdown(slot.socket);
    }
    // The reader closes its own socket on the way out.
    if (slot.reader.joinable()) slot.reader.join();
  }

  NetClose(listen_);
  NetClose(udpReceive_);
  listen_ = udpReceive_ = kNoSocket;
  started_ = false;
}

void CnetServer::AcceptLoop() {
  while (!stop_.load()) {
    NetAddress peer;
    NetSocket s = NetAccept(listen_, &peer);
    if (stop_.load()) {
      NetClose(s);
      break;
    }
    if (s == kNoSocket) {
      // Out of descriptors or an aborted connection; do not spin on it.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }

    int free = -1;
    for (int i = 0; i < clientLimit_ && free < 0; ++i) {
      std::lock_guard<std::mutex> guard(slots_[i].lock);
      if (slots_[i].state == SlotState::Free) free = i;
    }
    if (free < 0 || refusing_.load()) {
      Refuse(s);
      continue;
    }

    u8 handshake[4 + kFrameHeaderSize + 4];
    WriteU32LE(handshake, magic_);
    WriteU32LE(handshake + 4, static_cast<u32>(kMsgSlotAssigned));
    WriteU32LE(handshake + 8, 4);
    WriteU32LE(handshake + 12, static_cast<u32>(free));
    NetSetNoDelay(s);
    NetSetSendBuffer(s, kSocketSendBuffer);
    // The handshake must not hang the accept thread on a peer that never reads.
    if (!NetSendAll(s, handshake, sizeof handshake, kNetSendTimeoutMs)) {
      NetClose(s);
      continue;
    }

    Slot &slot = slots_[free];
    // The slot's last reader has already freed it; collect the thread.
    if (slot.reader.joinable()) slot.reader.join();
    bool portTaken = false;
    for (int i = 0; i < kMaxSlots; ++i) {
      if (i == free) continue;
      std::lock_guard<std::mutex> guard(slots_[i].lock);
      portTaken = portTaken || (slots_[i].state == SlotState::Open && slots_[i].ip == peer.ip);
    }
    slot.streamOnly.store(portTaken);
    {
      // Published only now that the handshake is out. 3000 is queued under the
      // slot's lock, so it comes before anything this client sends, UDP included.
      std::lock_guard<std::mutex> guard(slot.lock);
      PushSlotEvent(kMsgConnected, static_cast<u32>(free));
      slot.socket = s;
      slot.ip = peer.ip;
      slot.backlog.Clear();
      slot.heardAt.store(GetWallMilliseconds());
      slot.keptAliveAt = GetWallMilliseconds();
      slot.endReason[0] = 0;
      slot.state = SlotState::Open;
    }
    slot.reader = std::thread(&CnetServer::ReceiveLoop, this, free, s);
  }
}

void CnetServer::Refuse(NetSocket s) {
  // Anything but the magic in the first four bytes fails the client's handshake.
  const u8 refusal[8] = {};
  NetSendAll(s, refusal, sizeof refusal, kNetSendTimeoutMs);
  NetShutdown(s);
  NetClose(s);
}

void CnetServer::ReceiveLoop(int index, NetSocket s) {
  Slot &owner = slots_[index];
  const u8 sender = static_cast<u8>(1u << index);
  const StreamEnd end = ReceiveFrames(s, stop_, [&owner, sender](NetMessage &m) {
    owner.heardAt.store(GetWallMilliseconds());
    // The keep-alive has said all it has to say by arriving. Connection
    // events and the handshake frame only ever come from this machine.
    if (m.type == kMsgKeepAlive) {
      NetFree(m.data);
    } else if (IsLocalEventType(m.type) || m.type == kMsgSlotAssigned) {
      NetFree(m.data);
      ServerIncoming().CountDrop();
    } else {
      if (IsUdpType(m.type)) owner.streamOnly.store(true);
      ServerIncoming().Offer(m.type, m.length, m.data, sender);
    }
    return true;
  });

  Slot &slot = slots_[index];
  std::lock_guard<std::mutex> guard(slot.lock);
  char who[24];
  std::snprintf(who, sizeof who, "server slot %d", index);
  if (stop_.load()) {
    LogConnectionEnd(who, false, "the server stopped");
  } else if (slot.endReason[0]) {
    // This side gave the connection up (silence, a failed send): whatever
    // the stream said after that is only the echo of its own shutdown.
    LogConnectionEnd(who, true, slot.endReason);
  } else {
    LogConnectionEnd(who, end.Lost(), end.text);
  }
  NetClose(slot.socket);
  slot.socket = kNoSocket;
  slot.ip = 0;
  slot.backlog.Clear();
  slot.state = SlotState::Free;
  if (!stop_.load()) PushSlotEvent(kMsgDisconnected, static_cast<u32>(index));
}

void CnetServer::Break(Slot &slot, const char *reason) {
  if (slot.state != SlotState::Open) return;
  std::snprintf(slot.endReason, sizeof slot.endReason, "%s", reason);
  NetShutdown(slot.socket);
  slot.state = SlotState::Broken;
  slot.backlog.Clear();
}

void CnetServer::KeepSlotsAlive(u32 now) {
  u8 keepAlive[kFrameHeaderSize];
  WriteU32LE(keepAlive, static_cast<u32>(kMsgKeepAlive));
  WriteU32LE(keepAlive + 4, 0);
  for (Slot &slot : slots_) {
    std::lock_guard<std::mutex> guard(slot.lock);
    if (slot.state != SlotState::Open) continue;
    // Signed: the receive thread may have stamped a moment after `now`.
    const i32 silent = static_cast<i32>(now - slot.heardAt.load());
    if (silent > static_cast<i32>(liveness_.clientSilenceMs)) {
      char reason[96];
      std::snprintf(reason, sizeof reason, "nothing heard for %.1f s", silent / 1000.0);
      Break(slot, reason);
      continue;
    }
    const bool due = static_cast<i32>(now - slot.keptAliveAt) >= static_cast<i32>(liveness_.keepAliveMs);
    char why[96];
    if (!slot.backlog.Send(slot.socket, keepAlive, due ? kFrameHeaderSize : 0, why)) {
      Break(slot, why);
      continue;
    }
    if (due) slot.keptAliveAt = now;
  }
}

void CnetServer::UdpLoop() {
  u8 buffer[kMaxFrameSize];
  while (!stop_.load()) {
    NetAddress from;
    i32 n = NetRecvFrom(udpReceive_, buffer, sizeof buffer, &from);
    if (stop_.load()) break;
    if (n <= 0) continue;  // errors and empty datagrams are skipped

    NetMessage m{0, 0, nullptr};
    if (ReadDatagram(buffer, static_cast<u32>(n), &m) != DatagramStatus::Accepted) {
      ServerIncoming().CountDrop();
      continue;
    }
    // Only the types that travel by datagram may come this way; the rest
    // belong to a connection, which is what names their sender.
    if (!IsUdpType(m.type)) {
      NetFree(m.data);
      ServerIncoming().CountDrop();
      continue;
    }
    OfferDatagram(m, from.ip);
  }
}

void CnetServer::OutgoingFrames::Clear() {
  all.clear();
  stream.clear();
  datagrams.clear();
  sizes.clear();
}

void CnetServer::OutgoingFrames::Add(const u8 *frame, u32 size, bool udp) {
  all.insert(all.end(), frame, frame + size);
  if (udp) {
    datagrams.insert(datagrams.end(), frame, frame + size);
    sizes.push_back(size);
  } else {
    stream.insert(stream.end(), frame, frame + size);
  }
}

void CnetServer::OfferDatagram(const NetMessage &m, u32 ip) {
  // Only the machines of connected clients may speak on this port, and a
  // datagram speaks for the slots at its address. The slots' locks are held
  // until it is queued, so it cannot land after one of those slots' 3001.
  std::unique_lock<std::mutex> held[kMaxSlots];
  u8 senders = 0;
  for (int i = 0; i < kMaxSlots; ++i) {
    std::unique_lock<std::mutex> guard(slots_[i].lock);
    if (slots_[i].state != SlotState::Open || slots_[i].ip != ip) continue;
    senders = static_cast<u8>(senders | (1u << i));
    held[i] = std::move(guard);
  }
  // Word from its one client there, even when its share of the queue is
  // full; one of several clients behind an address must not keep the others
  // alive (the game tells them apart: MarkHeard).
  if (senders != 0 && (senders & (senders - 1)) == 0) {
    for (int i = 0; i < kMaxSlots; ++i)
      if (senders & (1u << i)) slots_[i].heardAt.store(GetWallMilliseconds());
  }
  if (senders == 0) {
    NetFree(m.data);
    ServerIncoming().CountDrop();
    return;
  }
  ServerIncoming().Offer(m.type, m.length, m.data, senders);
}

void CnetServer::SendFrames(const OutgoingFrames &frames) {
  std::vector<const u8 *> starts;
  starts.reserve(frames.sizes.size());
  for (u32 offset = 0, i = 0; i < frames.sizes.size(); offset += frames.sizes[i++])
    starts.push_back(frames.datagrams.data() + offset);
  const u32 count = static_cast<u32>(frames.sizes.size());
  // Clients take datagrams from their server's address and port only, so a
  // server without its own UDP port has no way to send them one.
  const bool noDatagrams = udpReceive_ == kNoSocket;
  for (Slot &slot : slots_) {
    std::lock_guard<std::mutex> guard(slot.lock);
    if (slot.state != SlotState::Open) continue;
    bool ok;
    char why[96];
    if (noDatagrams || slot.streamOnly.load()) {
      ok = slot.backlog.Send(slot.socket, frames.all.data(), static_cast<u32>(frames.all.size()), why);
    } else {
      ok = slot.backlog.Send(slot.socket, frames.stream.data(), static_cast<u32>(frames.stream.size()), why);
      if (ok && count > 0) {
        // A datagram the socket has no room for is lost, as any may be.
        NetAddress to{slot.ip, static_cast<u16>(port_ + 1)};
        NetSendToMany(udpReceive_, starts.data(), frames.sizes.data(), count, to);
      }
    }
    if (!ok) Break(slot, why);
  }
}

int CnetServer::CountClients() const {
  int count = 0;
  for (const Slot &slot : slots_) {
    std::lock_guard<std::mutex> guard(slot.lock);
    if (slot.state == SlotState::Open) ++count;
  }
  return count;
}
