// The read side of a TCP connection, shared by the server's per-client
// threads and the client's thread.
#pragma once
#include <atomic>
#include <cstdio>

#include "Network/Framing.h"
#include "Network/MessageQueue.h"
#include "Platform/net.h"

// Why a stream stopped being read, in words for the connection's log line
// (ConnectionLog.h).
struct StreamEnd {
  enum class How {
    Stopped,   // this side is closing it
    Closed,    // an orderly end of the stream: the peer closed it (or this side shut it down)
    Failed,    // the socket reported an error (a reset, a dead route)
    BadFrame,  // a frame over the size limit, or one whose payload could not be kept
    Refused,   // the frame handler would take no more
  };
  How how = How::Closed;
  char text[96] = {};
  // The stream broke, rather than being ended by one side or the other.
  bool Lost() const { return how != How::Closed && how != How::Stopped; }
};

// Reads `s` until the peer goes, `stop` is raised, the stream breaks (a
// frame longer than the limit or a payload that cannot be allocated: nothing
// after it can be trusted), or `onFrame` returns false, handing every whole
// frame to `onFrame`, which takes over its payload. Returns why it stopped.
template <typename OnFrame>
StreamEnd ReceiveFrames(NetSocket s, const std::atomic<bool> &stop, OnFrame onFrame) {
  CframeAssembler assembler;
  u8 buffer[kMaxFrameSize];
  StreamEnd end;
  for (;;) {
    const i32 n = NetRecv(s, buffer, sizeof buffer);
    if (stop.load()) {
      end.how = StreamEnd::How::Stopped;
      return end;
    }
    if (n == 0) {
      // The peer's own end of the connection went in order: its game left
      // (a Quit, a round change) or its process ended. A link that dies
      // sends nothing and shows as silence; a peer that goes with data
      // unread resets the connection instead.
      end.how = StreamEnd::How::Closed;
      std::snprintf(end.text, sizeof end.text, "the other side closed it");
      return end;
    }
    if (n < 0) {
      end.how = StreamEnd::How::Failed;
      std::snprintf(end.text, sizeof end.text, "the connection failed (%s)", NetLastErrorText());
      return end;
    }
    u32 offset = 0;
    while (offset < static_cast<u32>(n)) {
      NetMessage m;
      u32 used = 0;
      const CframeAssembler::Status status =
          assembler.Push(buffer + offset, static_cast<u32>(n) - offset, &used, &m);
      offset += used;
      if (status == CframeAssembler::Status::Frame) {
        if (!onFrame(m)) {
          end.how = StreamEnd::How::Refused;
          return end;
        }
      } else if (status == CframeAssembler::Status::Oversized) {
        end.how = StreamEnd::How::BadFrame;
        std::snprintf(end.text, sizeof end.text, "a bad frame (a payload of more than %u bytes announced)",
                      kMaxPayloadSize);
        return end;
      } else if (status == CframeAssembler::Status::OutOfMemory) {
        end.how = StreamEnd::How::BadFrame;
        std::snprintf(end.text, sizeof end.text, "a frame whose payload could not be kept (out of memory)");
        return end;
      }
    }
  }
}
