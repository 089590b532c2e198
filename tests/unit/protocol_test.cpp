// The game's message records: byte-exact layouts, and decoders that refuse
// what is short, long, lying, not a number or out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Game/net/Protocol.h"

namespace {

using Bytes = std::vector<u8>;

// The top byte is cast to u32 before the shift. Otherwise it would be promoted to int, and
// shifting a byte of 0x80 or more left by 24 overflows a signed int.
u32 U32At(const Bytes &b, u32 at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<u32>(b[at + 3]) << 24; }

// Writes a float's bits little-endian at `at`. The tests use it to plant NaN, infinity and
// out-of-range values into encoded bytes.
void PutF32(Bytes &b, u32 at, f32 v) {
  u32 bits;
  std::memcpy(&bits, &v, 4);
  for (u32 k = 0; k < 4; ++k) b[at + k] = static_cast<u8>(bits >> (8 * k));
}

// The memset zeroes the padding and the unused name bytes, so byte-for-byte comparisons see zeros.
// Copying at most `sizeof(name) - 1` bytes keeps the last name byte 0.
PlayerEntry Entry(const char *name, u8 id) {
  PlayerEntry e;
  std::memset(&e, 0, sizeof(e));
  std::strncpy(e.name, name, sizeof(e.name) - 1);
  e.characterIndex = 255;
  e.chassisId = 1;
  e.playerId = id;
  e.red = 200;
  e.alpha = 255;
  return e;
}

// The level name fills bytes 0 to 63 and the count sits at byte 64. Entries of 35 bytes each start
// at 65, with the name at offset 0, the character index at 24, the player id at 30 and red at 31.
// The score triples of three u32 start at byte 348, 12 bytes apiece.
TEST(Protocol, RosterIsLaidOutByteForByteAndReadsBack) {
  RosterMessage r;
  std::memset(&r, 0, sizeof(r));
  std::strcpy(r.levelName, "World Space");
  r.count = 2;
  r.entries[0] = Entry("Ada", 0);
  r.entries[1] = Entry("Bot", 9);
  r.scores[0] = ScoreTriple{0, 3, 1};
  r.scores[1] = ScoreTriple{9, 0, 0x01020304};
  Bytes b(kRosterSize);
  EncodeRoster(r, b.data());
  // "World Space" is 11 characters, so comparing 12 bytes also checks its terminator.
  EXPECT_EQ(std::memcmp(b.data(), "World Space", 12), 0);
  EXPECT_EQ(b[64], 2);
  EXPECT_EQ(std::memcmp(b.data() + 65, "Ada", 4), 0);
  EXPECT_EQ(b[65 + 24], 255);
  EXPECT_EQ(b[65 + 30], 0);
  EXPECT_EQ(b[65 + 35 + 30], 9);
  EXPECT_EQ(b[65 + 35 + 31], 200);
  for (u32 k = 65 + 2 * 35; k < 348; ++k) EXPECT_EQ(b[k], 0) << k;  // unused entries and padding
  EXPECT_EQ(U32At(b, 348 + 4), 3u);
  EXPECT_EQ(U32At(b, 348 + 12 + 8), 0x01020304u);
  EXPECT_EQ(b[348 + 12 + 8], 0x04);  // little-endian

  RosterMessage back;
  ASSERT_EQ(DecodeRoster(b.data(), kRosterSize, &back), 1u);
  EXPECT_STREQ(back.levelName, "World Space");
  EXPECT_EQ(back.count, 2);
  EXPECT_STREQ(back.entries[1].name, "Bot");
  EXPECT_EQ(back.scores[1].deaths, 0x01020304u);

  // An empty roster is a roster; entries past the count are never read.
  Bytes empty = b;
  // Only the count is zeroed. The bytes still hold "Ada", yet the decoded entry stays empty
  // because entries past the count are never read.
  empty[64] = 0;
  ASSERT_EQ(DecodeRoster(empty.data(), kRosterSize, &back), 1u);
  EXPECT_EQ(back.count, 0);
  EXPECT_EQ(back.entries[0].name[0], 0);
}

TEST(Protocol, RosterDecoderRefusesLyingInput) {
  RosterMessage r;
  std::memset(&r, 0, sizeof(r));
  std::strcpy(r.levelName, "Affine Space");
  r.count = 1;
  r.entries[0] = Entry("Ada", 0);
  Bytes good(kRosterSize);
  EncodeRoster(r, good.data());

  struct Case {
    const char *what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"short", Bytes(good.begin(), good.end() - 1)});
  Bytes longer = good;
  longer.push_back(0);
  cases.push_back({"long", longer});
  Bytes count = good;
  count[64] = 9;
  cases.push_back({"count above 8", count});
  Bytes level = good;
  std::memset(level.data(), 'x', 64);
  cases.push_back({"level name without end", level});
  Bytes name = good;
  std::memset(name.data() + 65, 'y', 24);
  cases.push_back({"player name without end", name});
  for (const Case &c : cases) {
    RosterMessage out;
    out.count = 7;
    EXPECT_EQ(DecodeRoster(c.bytes.data(), static_cast<u32>(c.bytes.size()), &out), 0u) << c.what;
    // Each refusal also resets the output count from the planted 7 to 0.
    EXPECT_EQ(out.count, 0) << c.what;
  }
  RosterMessage out;
  EXPECT_EQ(DecodeRoster(nullptr, kRosterSize, &out), 0u);
}

// The count takes byte 0 and bytes 1 to 3 are zero padding. Player states of 20 bytes follow from
// byte 4: four floats, then a byte at 16, the player id at 17 and a flag at 18. The server tick
// sits at 164 and the round length at 168.
TEST(Protocol, SnapshotLayoutAndItsRefusals) {
  SnapshotMessage s;
  std::memset(&s, 0, sizeof(s));
  s.count = 2;
  s.states[0] = PlayerState{1.5f, -2.0f, 0.0f, 1.0f, 5, 0, 1};
  s.states[1] = PlayerState{10.0f, 20.0f, 1.0f, 0.0f, 0, 8, 0};
  s.serverTick = 0xFFFFFFFFu;
  s.roundLength = 180;
  Bytes b(kSnapshotSize);
  EncodeSnapshot(s, b.data());
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1] | b[2] | b[3], 0);
  EXPECT_EQ(b[4 + 16], 5);
  EXPECT_EQ(b[4 + 18], 1);
  EXPECT_EQ(b[4 + 19], 0);
  EXPECT_EQ(b[24 + 17], 8);
  EXPECT_EQ(U32At(b, 164), 0xFFFFFFFFu);
  EXPECT_EQ(U32At(b, 168), 180u);
  SnapshotMessage back;
  ASSERT_EQ(DecodeSnapshot(b.data(), kSnapshotSize, &back), 1u);
  EXPECT_EQ(back.states[0].x, 1.5f);
  EXPECT_EQ(back.states[1].playerId, 8);

  Bytes nan = b;
  // Offset 24 + 4 is the second float of state 1, and 4 + 8 is the third float of state 0.
  PutF32(nan, 24 + 4, std::numeric_limits<f32>::quiet_NaN());
  Bytes inf = b;
  PutF32(inf, 4 + 8, std::numeric_limits<f32>::infinity());
  Bytes count = b;
  count[0] = 200;
  Bytes alive = b;
  alive[4 + 18] = 7;
  Bytes uncounted = b;  // a bad slot past the count is never read
  // With the count at 2, slot 2 at byte 4 + 2*20 is past the counted states.
  PutF32(uncounted, 4 + 2 * 20, std::numeric_limits<f32>::quiet_NaN());
  EXPECT_EQ(DecodeSnapshot(nan.data(), kSnapshotSize, &back), 0u);
  EXPECT_EQ(DecodeSnapshot(inf.data(), kSnapshotSize, &back), 0u);
  EXPECT_EQ(DecodeSnapshot(count.data(), kSnapshotSize, &back), 0u);
  EXPECT_EQ(DecodeSnapshot(alive.data(), kSnapshotSize, &back), 0u);
  EXPECT_EQ(DecodeSnapshot(b.data(), kSnapshotSize - 1, &back), 0u);
  EXPECT_EQ(DecodeSnapshot(uncounted.data(), kSnapshotSize, &back), 1u);
}

TEST(Protocol, StateMessageAcceptsIdsUpTo16AndFiniteValuesOnly) {
  Bytes b(kPlayerStateSlot);
  EncodePlayerState(PlayerState{1, 2, 0, 1, 4, 16, 1}, b.data());
  PlayerState s;
  EXPECT_EQ(DecodeStateMessage(b.data(), kPlayerStateSlot, &s), 1u);
  EXPECT_EQ(s.playerId, 16);
  // The player id sits at byte 17 of the slot. Ids up to 16 pass; 17 and larger values, 0x80 and
  // 0xFF among them, are refused.
  for (u8 id : {u8{17}, u8{0x80}, u8{0xFF}, u8{120}}) {
    b[17] = id;
    EXPECT_EQ(DecodeStateMessage(b.data(), kPlayerStateSlot, &s), 0u) << int(id);
  }
  b[17] = 3;
  PutF32(b, 0, std::numeric_limits<f32>::quiet_NaN());
  EXPECT_EQ(DecodeStateMessage(b.data(), kPlayerStateSlot, &s), 0u);
  PutF32(b, 0, 1.0f);
  EXPECT_EQ(DecodeStateMessage(b.data(), kPlayerStateSlot - 1, &s), 0u);
  EXPECT_EQ(DecodeStateMessage(b.data(), kPlayerStateSlot, &s), 1u);
}

TEST(Protocol, SmallRecordsAreExactAndRefuseWrongSizesAndRanges) {
  u8 enter[kEnterRoundSize];
  // The encoding is the id byte, three zero bytes, then the tick little-endian. The length must be
  // exactly 8, so 7 is refused.
  EncodeEnterRound(EnterRoundMessage{3, 0x11223344}, enter);
  const u8 enterWant[8] = {3, 0, 0, 0, 0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(std::memcmp(enter, enterWant, 8), 0);
  EnterRoundMessage e;
  EXPECT_EQ(DecodeEnterRound(enter, 8, &e), 1u);
  EXPECT_EQ(e.serverTick, 0x11223344u);
  EXPECT_EQ(DecodeEnterRound(enter, 7, &e), 0u);

  u8 death[kDeathSize];
  EncodeDeath(DeathMessage{9, Cworld::kArenaKiller}, death);
  EXPECT_EQ(death[0], 9);
  EXPECT_EQ(death[1], 255);
  DeathMessage d;
  EXPECT_EQ(DecodeDeath(death, 2, &d), 1u);
  EXPECT_EQ(d.killerId, 255);
  // A death record is exactly 2 bytes long, so a length of 3 is refused.
  EXPECT_EQ(DecodeDeath(death, 3, &d), 0u);

  ChatMessage chat;
  std::memset(&chat, 0, sizeof(chat));
  chat.senderId = 2;
  std::strcpy(chat.text, "gg");
  u8 line[kChatSize];
  ASSERT_EQ(EncodeChat(chat, line), 1u);
  EXPECT_EQ(line[0], 2);
  EXPECT_EQ(std::memcmp(line + 1, "gg\0", 3), 0);
  ChatMessage c;
  EXPECT_EQ(DecodeChat(line, kChatSize, &c), 1u);
  EXPECT_STREQ(c.text, "gg");
  u8 full[kChatSize];
  std::memset(full, 'z', sizeof(full));
  EXPECT_EQ(DecodeChat(full, kChatSize, &c), 0u);  // no terminator
  // Every byte after the sender id is 0, so the text is empty. An empty text is refused in both
  // directions.
  u8 empty[kChatSize] = {2};
  EXPECT_EQ(DecodeChat(empty, kChatSize, &c), 0u);
  chat.text[0] = 0;
  EXPECT_EQ(EncodeChat(chat, line), 0u);

  u8 echo[kPingEchoSize];
  EncodePingEcho(PingEchoMessage{1234, 7}, echo);
  PingEchoMessage pe;
  EXPECT_EQ(DecodePingEcho(echo, 8, &pe), 1u);
  EXPECT_EQ(pe.clock, 1234u);
  echo[4] = 8;  // a computer driver never answers a ping
  EXPECT_EQ(DecodePingEcho(echo, 8, &pe), 0u);

  Bytes result(kPingResultSize);
  EncodePingResult(PingResultMessage{3, 42.5f}, result.data());
  PingResultMessage pr;
  EXPECT_EQ(DecodePingResult(result.data(), 8, &pr), 1u);
  EXPECT_EQ(pr.roundTripMs, 42.5f);
  PutF32(result, 4, std::numeric_limits<f32>::infinity());
  EXPECT_EQ(DecodePingResult(result.data(), 8, &pr), 0u);
  // A round trip longer than a minute is nobody's ping; one past the range
  // of the whole milliseconds a scoreboard keeps would not even convert.
  for (f32 bad : {60000.5f, 6.4e19f, -1.0f}) {
    PutF32(result, 4, bad);
    EXPECT_EQ(DecodePingResult(result.data(), 8, &pr), 0u) << bad;
  }
  PutF32(result, 4, 60000.0f);
  EXPECT_EQ(DecodePingResult(result.data(), 8, &pr), 1u);

  PlayerEntry join = Entry("Zed", 7);
  u8 j[kPlayerEntrySize];
  EncodePlayerEntry(join, j);
  PlayerEntry je;
  EXPECT_EQ(DecodeJoin(j, kPlayerEntrySize, &je), 1u);
  // Byte 30 of an entry is the player id.
  j[30] = 8;
  EXPECT_EQ(DecodeJoin(j, kPlayerEntrySize, &je), 0u);  // joiners are slots 0 to 7
  j[30] = 7;
  // The name fills all 24 of its bytes with no terminator.
  std::memset(j, 'n', 24);
  EXPECT_EQ(DecodeJoin(j, kPlayerEntrySize, &je), 0u);

  u8 one = 1, v;
  EXPECT_EQ(DecodeByte(&one, 1, &v), 1u);
  EXPECT_EQ(DecodeByte(&one, 0, &v), 0u);
  EXPECT_EQ(DecodeByte(nullptr, 1, &v), 0u);
  u32 w;
  u8 four[4] = {4, 0, 0, 0};
  EXPECT_EQ(DecodeU32Payload(four, 4, &w), 1u);
  EXPECT_EQ(w, 4u);
  // A u32 payload needs all 4 bytes.
  EXPECT_EQ(DecodeU32Payload(four, 3, &w), 0u);
}

}  // namespace
