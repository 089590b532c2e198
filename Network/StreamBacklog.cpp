#include "Network/StreamBacklog.h"

#include <cstdio>

#include "Network/Liveness.h"

bool CstreamBacklog::Send(NetSocket s, const u8 *data, u32 size, char *why) {
  if (bytes_.size() + size > kNetSendBacklogLimit) {
    std::snprintf(why, 96, "its send queue is full (%u bytes unsent)", Size());
    return false;
  }
  // A peer that keeps up has no backlog: the bytes go straight out, and
  // only what the socket would not take now is kept.
  if (bytes_.empty()) {
    if (size == 0) return true;
    const i32 sent = NetSendNow(s, data, size);
    if (sent < 0) {
      std::snprintf(why, 96, "a send failed (%s)", NetLastErrorText());
      return false;
    }
    bytes_.insert(bytes_.end(), data + sent, data + size);
    return true;
  }
  if (size > 0) bytes_.insert(bytes_.end(), data, data + size);
  const i32 sent = NetSendNow(s, bytes_.data(), Size());
  if (sent < 0) {
    std::snprintf(why, 96, "a send failed (%s)", NetLastErrorText());
    return false;
  }
  bytes_.erase(bytes_.begin(), bytes_.begin() + sent);
  return true;
}

void CstreamBacklog::Clear() {
  bytes_.clear();
  bytes_.shrink_to_fit();
}
