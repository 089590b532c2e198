// The wire framing read back from any bytes a peer can send: TCP frames
// split anywhere or packed together, lengths over the limit, and datagrams
// that are short or claim more than they carry.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Network/Framing.h"

namespace {

// A decoded frame held by value, so the test keeps its own copy of each payload after the
// assembler's buffer is freed.
struct Frame {
  i32 type;
  std::vector<u8> payload;
};

// BuildFrame writes the header and payload into a buffer of the largest frame size and returns the
// bytes written, which trims the vector; a refused frame returns 0 and leaves it empty.
std::vector<u8> Encode(const Frame &f) {
  std::vector<u8> bytes(kMaxFrameSize);
  u32 size = BuildFrame(f.type, static_cast<i32>(f.payload.size()), f.payload.data(), bytes.data());
  bytes.resize(size);
  return bytes;
}

// Byte i is seed + 7*i kept to 8 bits, so seed 1 gives 1, 8, 15, and so on; different seeds keep
// frames apart, so a byte landing in the wrong frame shows.
std::vector<u8> Pattern(u32 size, u8 seed) {
  std::vector<u8> v(size);
  for (u32 i = 0; i < size; ++i) v[i] = static_cast<u8>(seed + i * 7);
  return v;
}

// Feeds `stream` in pieces of `chunk` bytes; collects frames until the end or a fatal status.
CframeAssembler::Status FeedAll(const std::vector<u8> &stream, u32 chunk, std::vector<Frame> *out) {
  CframeAssembler assembler;
  u32 pos = 0;
  while (pos < stream.size()) {
    // The last piece may be shorter than chunk, holding only what remains of the stream.
    u32 piece = std::min<u32>(chunk, static_cast<u32>(stream.size()) - pos);
    u32 offset = 0;
    // One piece can hold the end of one frame and the start of several more, so Push is called
    // again on the rest, with used saying how far it got.
    while (offset < piece) {
      NetMessage m{};
      u32 used = 0;
      CframeAssembler::Status s = assembler.Push(stream.data() + pos + offset, piece - offset, &used, &m);
      EXPECT_LE(used, piece - offset);
      offset += used;
      if (s == CframeAssembler::Status::Frame) {
        // An empty frame must come back with no buffer at all.
        if (m.length == 0) {
          EXPECT_EQ(m.data, nullptr);
        }
        out->push_back(Frame{m.type, std::vector<u8>(m.data, m.data + m.length)});
        // The message's buffer passes to the test, which frees it once the payload is copied.
        NetFree(m.data);
      } else if (s != CframeAssembler::Status::NeedMore) {
        return s;
      } else {
        // NeedMore means the whole piece went into the assembler, which is what ends this inner
        // loop.
        EXPECT_EQ(offset, piece) << "NeedMore must take every byte given";
      }
    }
    pos += piece;
  }
  // Running out of stream gives NeedMore, the normal end when it stops on a frame boundary; a
  // fatal status has already returned.
  return CframeAssembler::Status::NeedMore;
}

TEST(FrameAssembler, ReassemblesFramesHoweverTheStreamIsCut) {
  // An empty payload, a negative type, a payload of the largest allowed size and a single byte.
  const std::vector<Frame> sent = {
      {201, Pattern(444, 1)}, {4001, {}}, {212, Pattern(25, 9)}, {-1, Pattern(kMaxPayloadSize, 3)}, {204, {7}}};
  std::vector<u8> stream;
  for (const Frame &f : sent) {
    std::vector<u8> bytes = Encode(f);
    ASSERT_FALSE(bytes.empty());
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  // Pieces of 1 byte split every header, 8 and 9 fall on and just past a header's length, 445
  // stops inside the first frame of 452 bytes, and the whole stream arrives at once.
  for (u32 chunk : {1u, 3u, 8u, 9u, 445u, 4096u, static_cast<u32>(stream.size())}) {
    std::vector<Frame> got;
    EXPECT_EQ(FeedAll(stream, chunk, &got), CframeAssembler::Status::NeedMore) << "chunk " << chunk;
    ASSERT_EQ(got.size(), sent.size()) << "chunk " << chunk;
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(got[i].type, sent[i].type) << "chunk " << chunk << " frame " << i;
      EXPECT_EQ(got[i].payload, sent[i].payload) << "chunk " << chunk << " frame " << i;
    }
  }
}

TEST(FrameAssembler, LengthOverTheLimitIsFatalBeforeAnyPayload) {
  // One past the limit, the largest positive i32, and a value that reads as -1 when taken as i32.
  for (u32 length : {kMaxPayloadSize + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    // A good frame comes first, so frames before the bad header must still be delivered.
    std::vector<u8> stream = Encode({212, {1, 2, 3}});
    u8 header[8];
    WriteU32LE(header, 212);
    WriteU32LE(header + 4, length);
    // The header is written by hand because BuildFrame refuses these lengths.
    stream.insert(stream.end(), header, header + 8);
    stream.resize(stream.size() + 64, 0xAB);  // whatever follows must not be read as frames
    std::vector<Frame> got;
    // Pieces of 5 bytes split the bad header across two pushes.
    EXPECT_EQ(FeedAll(stream, 5, &got), CframeAssembler::Status::Oversized) << length;
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, 212);
  }
}

TEST(FrameAssembler, PartialFramePayloadIsReleasedWithTheAssembler) {
  // LeakSanitizer fails this test if the half-read payload is not freed.
  std::vector<u8> stream = Encode({201, Pattern(444, 5)});
  CframeAssembler assembler;
  NetMessage m{};
  u32 used = 0;
  // 100 bytes hold the 8-byte header and 92 of the 444 payload bytes, so no frame comes out.
  EXPECT_EQ(assembler.Push(stream.data(), 100, &used, &m), CframeAssembler::Status::NeedMore);
  EXPECT_EQ(used, 100u);
}

TEST(BuildFrame, RefusesPayloadsThatCannotBeSent) {
  u8 frame[kMaxFrameSize];
  std::vector<u8> big(kMaxPayloadSize + 1);
  EXPECT_EQ(BuildFrame(212, static_cast<i32>(big.size()), big.data(), frame), 0u);
  EXPECT_EQ(BuildFrame(212, -1, big.data(), frame), 0u);
  EXPECT_EQ(BuildFrame(212, 4, nullptr, frame), 0u);
  EXPECT_EQ(BuildFrame(4001, 0, nullptr, frame), kFrameHeaderSize);
  // The type written lowest byte first, then a zero length.
  const u8 little[8] = {0x42, 0x4F, 0x0E, 0x05, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(BuildFrame(0x050E4F42, 0, nullptr, frame), 8u);
  EXPECT_EQ(std::memcmp(frame, little, 8), 0) << "fields are little-endian";
}

TEST(ReadDatagram, TakesThePayloadOnlyFromWhatArrived) {
  struct Case {
    const char *name;
    std::vector<u8> bytes;
    DatagramStatus status;
    i32 type;
    std::vector<u8> payload;
  };
  // The claimed length is written as given, whatever the body really holds.
  auto datagram = [](u32 type, u32 length, std::vector<u8> body) {
    std::vector<u8> b(8);
    WriteU32LE(b.data(), type);
    WriteU32LE(b.data() + 4, length);
    b.insert(b.end(), body.begin(), body.end());
    return b;
  };
  const std::vector<Case> cases = {
      {"empty", {}, DatagramStatus::Dropped, 0, {}},
      {"shorter than a header", {111, 0, 0, 0, 20, 0, 0}, DatagramStatus::Dropped, 0, {}},
      {"header only", datagram(4001, 0, {}), DatagramStatus::Accepted, 4001, {}},
      {"exact", datagram(4002, 4, {1, 2, 3, 4}), DatagramStatus::Accepted, 4002, {1, 2, 3, 4}},
      {"claims more than it carries", datagram(111, 20, {1, 2, 3, 4}), DatagramStatus::Dropped, 0, {}},
      {"claims more than any frame", datagram(111, 0xFFFFFFF8u, Pattern(64, 0)), DatagramStatus::Dropped, 0, {}},
      {"bytes after the payload", datagram(4003, 2, {9, 8, 7, 6}), DatagramStatus::Accepted, 4003, {9, 8}},
  };
  for (const Case &c : cases) {
    // Values no case expects, so a field left unwritten on an accepted datagram fails its check.
    NetMessage m{-5, -5, nullptr};
    DatagramStatus s = ReadDatagram(c.bytes.data(), static_cast<u32>(c.bytes.size()), &m);
    EXPECT_EQ(s, c.status) << c.name;
    // Only accepted datagrams are checked and have their payload freed.
    if (s != DatagramStatus::Accepted) continue;
    EXPECT_EQ(m.type, c.type) << c.name;
    ASSERT_EQ(m.length, static_cast<i32>(c.payload.size())) << c.name;
    if (c.payload.empty()) {
      EXPECT_EQ(m.data, nullptr) << c.name;
    } else {
      EXPECT_EQ(std::vector<u8>(m.data, m.data + m.length), c.payload) << c.name;
    }
    NetFree(m.data);
  }
}

}  // namespace
