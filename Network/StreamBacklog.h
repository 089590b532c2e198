// The stream bytes of one connection that its socket has not taken yet.
//
// Neither side's game thread, nor the network thread that keeps a
// connection alive, ever waits on a peer: each send hands the socket what it
// takes now, and the rest waits here, oldest first, for the next send. A peer
// that leaves more than kNetSendBacklogLimit unread is given up. Not locked:
// the connection that owns it sends under its own lock.
#pragma once
#include <vector>

#include "Platform/net.h"
#include "Platform/types.h"

class CstreamBacklog {
 public:
  // Appends `size` bytes (none is fine: what waits still moves on) and sends
  // as much of the backlog as `s` takes now. False when the connection broke
  // or the bytes would not fit under the limit; `why` (96 bytes) then says
  // which, for the connection's log line.
  bool Send(NetSocket s, const u8 *data, u32 size, char *why);
  void Clear();
  u32 Size() const { return static_cast<u32>(bytes_.size()); }

 private:
  std::vector<u8> bytes_;
};
