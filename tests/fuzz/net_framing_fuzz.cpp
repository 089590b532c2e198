// Feeds arbitrary bytes to the TCP frame assembler, cut into pieces chosen by
// the input itself, and to the datagram reader. Every frame handed out must
// fit the frame limit and the bytes it came from.
#include <cstddef>
#include <cstdint>

#include "Network/Framing.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckMessage(const NetMessage &m) {
  Check(m.length >= 0 && static_cast<u32>(m.length) <= kMaxPayloadSize);
  Check((m.length == 0) == (m.data == nullptr));
  // Touch every payload byte so the sanitizer sees any short allocation.
  volatile u8 sink = 0;
  for (i32 i = 0; i < m.length; ++i) sink = sink ^ m.data[i];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks how the stream is cut; the rest is the stream.
  const u32 step = 1u + data[0];
  const u8 *stream = data + 1;
  const u32 length = static_cast<u32>(size - 1);

  CframeAssembler assembler;
  u32 pos = 0;
  u64 framed = 0;
  bool fatal = false;
  while (pos < length && !fatal) {
    u32 piece = length - pos < step ? length - pos : step;
    u32 offset = 0;
    while (offset < piece) {
      NetMessage m{};
      u32 used = 0;
      CframeAssembler::Status s = assembler.Push(stream + pos + offset, piece - offset, &used, &m);
      Check(used <= piece - offset);
      offset += used;
      if (s == CframeAssembler::Status::Frame) {
        CheckMessage(m);
        framed += kFrameHeaderSize + static_cast<u32>(m.length);
        NetFree(m.data);
      } else if (s == CframeAssembler::Status::NeedMore) {
        Check(offset == piece);
      } else {
        fatal = true;
        break;
      }
    }
    pos += piece;
  }
  Check(framed <= length);

  NetMessage m{};
  if (ReadDatagram(stream, length, &m) == DatagramStatus::Accepted) {
    CheckMessage(m);
    Check(kFrameHeaderSize + static_cast<u32>(m.length) <= length);
    NetFree(m.data);
  }
  return 0;
}
