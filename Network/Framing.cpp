/*
 * Writes and reads the eight-byte-header frames. BuildFrame writes one frame, CframeAssembler
 * rebuilds frames from TCP pieces across calls, and ReadDatagram reads one whole datagram. Both
 * readers check the peer's length before allocating, and the payload they return belongs to the
 * caller.
 */
#include "Network/Framing.h"

#include <cstring>

bool IsUdpType(i32 type) {
  return type == kMsgPlayerState || type == kMsgPingRequest || type == kMsgPing || type == kMsgPingResult ||
         type == kMsgPingEcho;
}

bool IsLocalEventType(i32 type) { return type == kMsgConnected || type == kMsgDisconnected; }

// Byte order is fixed whatever the host: bytes 01 00 00 00 read as 1.
u32 ReadU32LE(const u8 *p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

void WriteU32LE(u8 *p, u32 value) {
  p[0] = static_cast<u8>(value);
  p[1] = static_cast<u8>(value >> 8);
  p[2] = static_cast<u8>(value >> 16);
  p[3] = static_cast<u8>(value >> 24);
}

u32 BuildFrame(i32 type, i32 length, const u8 *payload, u8 *frame) {
  // Example: a length of 4089 returns 0 and writes nothing.
  if (length < 0 || static_cast<u32>(length) > kMaxPayloadSize) return 0;
  if (length > 0 && !payload) return 0;
  WriteU32LE(frame, static_cast<u32>(type));
  WriteU32LE(frame + 4, static_cast<u32>(length));
  if (length > 0) std::memcpy(frame + kFrameHeaderSize, payload, static_cast<u32>(length));
  return kFrameHeaderSize + static_cast<u32>(length);
}

CframeAssembler::~CframeAssembler() { NetFree(payload_); }

// Example: a frame with a 4-byte payload arrives as 3 bytes, then 9. The first call stores 3
// header bytes and returns NeedMore with used 3. The second takes 5 header bytes and 4 payload
// bytes, returning Frame with used 9.
CframeAssembler::Status CframeAssembler::Push(const u8 *data, u32 size, u32 *used, NetMessage *out) {
  u32 taken = 0;
  if (headerHave_ < kFrameHeaderSize) {
    u32 n = kFrameHeaderSize - headerHave_;
    if (n > size) n = size;
    if (n > 0) std::memcpy(header_ + headerHave_, data, n);
    headerHave_ += n;
    taken += n;
    if (headerHave_ < kFrameHeaderSize) {
      *used = taken;
      return Status::NeedMore;
    }
    type_ = ReadU32LE(header_);
    length_ = ReadU32LE(header_ + 4);
    // Judge the length before allocating anything: it is the peer's number.
    if (length_ > kMaxPayloadSize) {
      *used = taken;
      return Status::Oversized;
    }
    // For length 0 no payload is allocated, so the message's data stays null.
    payloadHave_ = 0;
    if (length_ > 0) {
      payload_ = NetAlloc(length_, __LINE__, __FILE__);
      if (!payload_) {
        *used = taken;
        return Status::OutOfMemory;
      }
    }
  }

  // When the header was completed by an earlier call, the work starts here.
  u32 n = length_ - payloadHave_;
  if (n > size - taken) n = size - taken;
  if (n > 0) {
    std::memcpy(payload_ + payloadHave_, data + taken, n);
    payloadHave_ += n;
    taken += n;
  }
  *used = taken;
  if (payloadHave_ < length_) return Status::NeedMore;

  out->type = static_cast<i32>(type_);
  out->length = static_cast<i32>(length_);
  out->data = payload_;
  // Clearing payload_ passes ownership out, so the destructor frees only an unfinished payload.
  payload_ = nullptr;
  headerHave_ = 0;
  payloadHave_ = 0;
  return Status::Frame;
}

DatagramStatus ReadDatagram(const u8 *data, u32 size, NetMessage *out) {
  if (size < kFrameHeaderSize) return DatagramStatus::Dropped;
  u32 length = ReadU32LE(data + 4);
  // Because size is at least 8 here, the subtraction cannot wrap.
  if (length > size - kFrameHeaderSize || length > kMaxPayloadSize) return DatagramStatus::Dropped;
  u8 *payload = nullptr;
  if (length > 0) {
    payload = NetAlloc(length, __LINE__, __FILE__);
    if (!payload) return DatagramStatus::OutOfMemory;
    std::memcpy(payload, data + kFrameHeaderSize, length);
  }
  out->type = static_cast<i32>(ReadU32LE(data));
  out->length = static_cast<i32>(length);
  out->data = payload;
  return DatagramStatus::Accepted;
}
