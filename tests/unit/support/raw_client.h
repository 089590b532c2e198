// A second player of a hosted game on raw sockets, in the test's own hands:
// the handshake, its join, and frames of the test's choosing.
#pragma once
#include <cstring>

#include "Game/net/Protocol.h"
#include "Network/Framing.h"
#include "Network/Network.h"
#include "Platform/net.h"

namespace fixture {

class RawClient {
 public:
  ~RawClient() { Close(); }
  // Joins as the built-in character 3 under `name`.
  bool Join(i32 port, const char *name) {
    PlayerEntry entry;
    std::memset(&entry, 0, sizeof(entry));
    std::strcpy(entry.name, name);
    entry.characterIndex = 3;
    return Join(port, entry);
  }
  // Joins with `entry` as the player's record; its player id becomes the
  // slot the server gave.
  bool Join(i32 port, PlayerEntry entry) {
    tcp = NetOpenTcp();
    if (!NetConnect(tcp, NetAddress{kNetLoopback, static_cast<u16>(port)}, 2000)) return false;
    NetSetReceiveTimeout(tcp, 2000);
    u8 hello[4 + 8 + 4];
    if (!NetRecvAll(tcp, hello, sizeof(hello)) || ReadU32LE(hello) != GetNetworkMagic() ||
        ReadU32LE(hello + 4) != static_cast<u32>(kMsgSlotAssigned)) {
      return false;
    }
    slot = ReadU32LE(hello + 12);
    entry.playerId = static_cast<u8>(slot);
    u8 payload[kPlayerEntrySize];
    EncodePlayerEntry(entry, payload);
    return SendFrame(kMsgJoin, payload, kPlayerEntrySize);
  }
  bool SendFrame(i32 type, const u8 *payload, u32 size) {
    u8 frame[8 + 512];
    const u32 n = BuildFrame(type, static_cast<i32>(size), payload, frame);
    return n > 0 && NetSendAll(tcp, frame, n, 2000);
  }
  // Reads and drops whatever the server has sent so far, so that the server
  // never finds this player's stream full.
  void Drain() {
    u8 buffer[4096];
    while (tcp != kNoSocket && NetReadable(tcp, 0) && NetRecv(tcp, buffer, sizeof(buffer)) > 0) {
    }
  }
  void Close() {
    if (tcp != kNoSocket) {
      NetShutdown(tcp);
      NetClose(tcp);
      tcp = kNoSocket;
    }
  }
  NetSocket tcp = kNoSocket;
  u32 slot = 99;
};

}  // namespace fixture
