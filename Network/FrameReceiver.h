// The read side of a TCP connection, shared by the server's per-client
// threads and the client's thread.
#pragma once
#include <atomic>

#include "Network/Framing.h"
#include "Network/MessageQueue.h"
#include "Platform/net.h"

// Reads `s` until the peer goes, `stop` is raised, or the stream breaks (a
// frame longer than the limit or a payload that cannot be allocated: nothing
// after it can be trusted), handing every whole frame to `onFrame`, which
// takes over its payload.
template <typename OnFrame>
void ReceiveFrames(NetSocket s, const std::atomic<bool> &stop, OnFrame onFrame) {
  CframeAssembler assembler;
  u8 buffer[kMaxFrameSize];
  for (;;) {
    const i32 n = NetRecv(s, buffer, sizeof buffer);
    if (n <= 0 || stop.load()) return;
    u32 offset = 0;
    while (offset < static_cast<u32>(n)) {
      NetMessage m;
      u32 used = 0;
      const CframeAssembler::Status status =
          assembler.Push(buffer + offset, static_cast<u32>(n) - offset, &used, &m);
      offset += used;
      if (status == CframeAssembler::Status::Frame) {
        onFrame(m);
      } else if (status != CframeAssembler::Status::NeedMore) {
        return;
      }
    }
  }
}
