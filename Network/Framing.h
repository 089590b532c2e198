// The game protocol's wire framing, identical on TCP and UDP.
//
//   offset 0  u32 message type
//   offset 4  u32 payload length in bytes (0 = no payload)
//   offset 8  the payload
//
// Little-endian. A frame is at most 4096 bytes, so a payload at most 4088.
// On TCP frames follow each other with no separator; a UDP datagram carries
// exactly one frame. Nothing here touches a socket, so any byte sequence a
// peer can send can be fed to these readers directly.
#pragma once
#include "Network/MessageQueue.h"
#include "Platform/types.h"

struct MessageHeader {
  u32 type;
  u32 length;
};
static_assert(sizeof(MessageHeader) == 8, "MessageHeader is 8 bytes on the wire");

constexpr u32 kFrameHeaderSize = 8;
constexpr u32 kMaxFrameSize = 4096;
constexpr u32 kMaxPayloadSize = kMaxFrameSize - kFrameHeaderSize;

// Message types the transport itself knows about.
constexpr i32 kMsgPlayerState = 111;
constexpr i32 kMsgKeepAlive = 1002;     // no payload, on the stream: the peer's network is there
constexpr i32 kMsgSlotAssigned = 1004;  // the handshake frame: u32 slot
constexpr i32 kMsgConnected = 3000;     // local event: u32 slot
constexpr i32 kMsgDisconnected = 3001;  // local event: u32 slot, or 0 on the client
constexpr i32 kMsgPingRequest = 4001;
constexpr i32 kMsgPing = 4002;
constexpr i32 kMsgPingResult = 4003;
constexpr i32 kMsgPingEcho = 4004;

// Types 111 and 4001-4004 travel by UDP, every other type by TCP.
bool IsUdpType(i32 type);
// Connection events are made on this machine; a peer that sends one is lying.
bool IsLocalEventType(i32 type);

u32 ReadU32LE(const u8 *p);
void WriteU32LE(u8 *p, u32 value);

// Writes header and payload into `frame` (kMaxFrameSize bytes); returns the
// frame's size, or 0 when the payload does not fit or is missing.
u32 BuildFrame(i32 type, i32 length, const u8 *payload, u8 *frame);

// Reassembles frames from a TCP stream fed in pieces of any size.
class CframeAssembler {
 public:
  enum class Status {
    NeedMore,     // every byte given was taken; no complete frame yet
    Frame,        // a frame is complete and handed out
    Oversized,    // the peer announced a payload over the limit: drop the connection
    OutOfMemory,  // the payload could not be allocated: drop the connection
  };

  CframeAssembler() = default;
  ~CframeAssembler();
  CframeAssembler(const CframeAssembler &) = delete;
  CframeAssembler &operator=(const CframeAssembler &) = delete;

  // Takes bytes from `data` up to the end of the next frame and reports how
  // many in `used`. On Frame, `out` receives the message; its payload (null
  // for length 0) then belongs to the caller. After Oversized or OutOfMemory
  // the stream cannot be resynchronised and the assembler must not be fed again.
  Status Push(const u8 *data, u32 size, u32 *used, NetMessage *out);

 private:
  u8 header_[kFrameHeaderSize] = {};
  u32 headerHave_ = 0;
  u32 type_ = 0;
  u32 length_ = 0;
  u8 *payload_ = nullptr;
  u32 payloadHave_ = 0;
};

enum class DatagramStatus {
  Accepted,     // `out` holds the message; its payload belongs to the caller
  Dropped,      // shorter than a header, or the length claims more than arrived
  OutOfMemory,  // well-formed, but the payload could not be allocated
};

// Reads one datagram of `size` received bytes. The payload is taken only from
// what arrived; bytes after the announced length are ignored.
DatagramStatus ReadDatagram(const u8 *data, u32 size, NetMessage *out);
