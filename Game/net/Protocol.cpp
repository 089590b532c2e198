/*
 * Converts each game message record to its fixed little-endian byte layout and back. Encoders zero
 * any payload that has padding, cut counts to 8 and write wide fields through PutU32 and PutF32.
 * Decoders first require a non-null buffer of exactly the expected size, then read fields with
 * GetU32 and GetF32 and check terminators, finiteness and id ranges. On any failure the caller
 * gets 0 and an all-zero record.
 */
#include "Game/net/Protocol.h"

#include <cmath>
#include <cstring>

namespace {

// Least significant byte first: 513 (0x0201) becomes 01 02 00 00.
void PutU32(u8 *out, u32 v) {
  out[0] = static_cast<u8>(v);
  out[1] = static_cast<u8>(v >> 8);
  out[2] = static_cast<u8>(v >> 16);
  out[3] = static_cast<u8>(v >> 24);
}

// Each byte is cast to u32 before shifting, so in[3] << 24 never shifts into the sign bit of a
// promoted int.
u32 GetU32(const u8 *in) {
  return static_cast<u32>(in[0]) | static_cast<u32>(in[1]) << 8 | static_cast<u32>(in[2]) << 16 |
         static_cast<u32>(in[3]) << 24;
}

// memcpy carries the float's bit pattern unchanged without breaking aliasing rules.
void PutF32(u8 *out, f32 v) {
  u32 bits;
  std::memcpy(&bits, &v, 4);
  PutU32(out, bits);
}

f32 GetF32(const u8 *in) {
  const u32 bits = GetU32(in);
  f32 v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// True when a zero byte lies within the first size bytes, so strlen or strcmp on the field stays
// inside it.
bool Terminated(const char *text, u32 size) { return std::memchr(text, 0, size) != nullptr; }

bool StateFinite(const PlayerState &s) {
  return std::isfinite(s.x) && std::isfinite(s.z) && std::isfinite(s.headingX) && std::isfinite(s.headingZ);
}

// Refuses anything but a payload of exactly `expected` bytes.
bool SizeIs(const u8 *data, u32 size, u32 expected) { return data && size == expected; }

// A caller that checks only the return value never reads half-decoded fields.
template <typename T>
u32 Refuse(T *out) {
  std::memset(out, 0, sizeof(*out));
  return 0;
}

void ReadEntry(const u8 *in, PlayerEntry *out) { std::memcpy(out, in, kPlayerEntrySize); }

}  // namespace

void EncodePlayerEntry(const PlayerEntry &entry, u8 out[kPlayerEntrySize]) {
  // Every field is a byte or a byte string, so the record is its own image.
  std::memcpy(out, &entry, kPlayerEntrySize);
}

// Layout: name 0..63, count 64, eight 35-byte entries 65..344, bytes 345..347 left zero, eight
// 12-byte score triples 348..443.
void EncodeRoster(const RosterMessage &roster, u8 out[kRosterSize]) {
  std::memset(out, 0, kRosterSize);
  std::memcpy(out, roster.levelName, 64);
  // Keeps a terminator even when the source name fills all 64 bytes.
  out[63] = 0;
  // A count above 8 is cut to 8, so no entry or score past the arrays is read.
  const u8 count = roster.count > 8 ? 8 : roster.count;
  out[64] = count;
  for (u32 i = 0; i < count; ++i) {
    EncodePlayerEntry(roster.entries[i], out + 65 + i * kPlayerEntrySize);
    u8 *score = out + 348 + i * 12;
    PutU32(score, roster.scores[i].playerId);
    PutU32(score + 4, roster.scores[i].kills);
    PutU32(score + 8, roster.scores[i].deaths);
  }
}

// Count at 0, bytes 1..3 zero, eight state slots from offset 4 up to 164, then the tick at 164 and
// the round length at 168.
void EncodeSnapshot(const SnapshotMessage &snapshot, u8 out[kSnapshotSize]) {
  std::memset(out, 0, kSnapshotSize);
  const u8 count = snapshot.count > 8 ? 8 : snapshot.count;
  out[0] = count;
  for (u32 i = 0; i < count; ++i) EncodePlayerState(snapshot.states[i], out + 4 + i * kPlayerStateSlot);
  PutU32(out + 164, snapshot.serverTick);
  PutU32(out + 168, snapshot.roundLength);
}

void EncodeEnterRound(const EnterRoundMessage &message, u8 out[kEnterRoundSize]) {
  std::memset(out, 0, kEnterRoundSize);
  out[0] = message.playerId;
  PutU32(out + 4, message.serverTick);
}

void EncodeHit(const HitMessage &message, u8 out[kHitSize]) {
  out[0] = message.shield;
  out[1] = message.armour;
  out[2] = message.playerId;
}

void EncodeDeath(const DeathMessage &message, u8 out[kDeathSize]) {
  out[0] = message.victimId;
  out[1] = message.killerId;
}

u32 EncodeChat(const ChatMessage &message, u8 out[kChatSize]) {
  // The terminator test comes before strlen so strlen stays inside 24 bytes. The buffer is zeroed
  // and at most 23 characters are copied, so byte 24 is always a terminator.
  if (!Terminated(message.text, kChatTextSize) || message.text[0] == 0) return 0;
  std::memset(out, 0, kChatSize);
  out[0] = message.senderId;
  std::memcpy(out + 1, message.text, std::strlen(message.text));
  return 1;
}

void EncodePingResult(const PingResultMessage &message, u8 out[kPingResultSize]) {
  PutU32(out, message.playerId);
  PutF32(out + 4, message.roundTripMs);
}

void EncodePingEcho(const PingEchoMessage &message, u8 out[kPingEchoSize]) {
  PutU32(out, message.clock);
  PutU32(out + 4, message.playerId);
}

void EncodeU32Payload(u32 value, u8 out[4]) { PutU32(out, value); }

u32 DecodeStateMessage(const u8 *data, u32 size, PlayerState *out) {
  if (!SizeIs(data, size, kPlayerStateSlot) || !DecodePlayerState(data, size, out)) return Refuse(out);
  if (!StateFinite(*out) || out->alive > 1 || out->playerId > kMaxStatePlayerId) return Refuse(out);
  return 1;
}

u32 DecodeJoin(const u8 *data, u32 size, PlayerEntry *out) {
  if (!SizeIs(data, size, kPlayerEntrySize)) return Refuse(out);
  ReadEntry(data, out);
  // The fields are tested after the copy, so a name with no terminator and an id of 8 or more both
  // end with a zeroed record.
  if (!Terminated(out->name, sizeof(out->name)) || out->playerId >= kMaxHumanPlayers) return Refuse(out);
  return 1;
}

u32 DecodeRoster(const u8 *data, u32 size, RosterMessage *out) {
  std::memset(out, 0, sizeof(*out));
  // The record is already zeroed, so this bare 0 leaves the same result as Refuse.
  if (!SizeIs(data, size, kRosterSize) || data[64] > Cworld::kMaxPlayers) return 0;
  std::memcpy(out->levelName, data, 64);
  if (!Terminated(out->levelName, 64)) return Refuse(out);
  out->count = data[64];
  // Only counted entries are read and tested; the rest stay zero from the memset.
  for (u32 i = 0; i < out->count; ++i) {
    ReadEntry(data + 65 + i * kPlayerEntrySize, &out->entries[i]);
    if (!Terminated(out->entries[i].name, sizeof(out->entries[i].name))) return Refuse(out);
    const u8 *score = data + 348 + i * 12;
    out->scores[i] = ScoreTriple{GetU32(score), GetU32(score + 4), GetU32(score + 8)};
  }
  return 1;
}

u32 DecodeSnapshot(const u8 *data, u32 size, SnapshotMessage *out) {
  std::memset(out, 0, sizeof(*out));
  if (!SizeIs(data, size, kSnapshotSize) || data[0] > Cworld::kMaxPlayers) return 0;
  out->count = data[0];
  for (u32 i = 0; i < out->count; ++i) {
    DecodePlayerState(data + 4 + i * kPlayerStateSlot, kPlayerStateSlot, &out->states[i]);
    // One bad slot refuses the whole snapshot.
    if (!StateFinite(out->states[i]) || out->states[i].alive > 1) return Refuse(out);
  }
  out->serverTick = GetU32(data + 164);
  out->roundLength = GetU32(data + 168);
  return 1;
}

u32 DecodeEnterRound(const u8 *data, u32 size, EnterRoundMessage *out) {
  if (!SizeIs(data, size, kEnterRoundSize)) return Refuse(out);
  out->playerId = data[0];
  out->serverTick = GetU32(data + 4);
  return 1;
}

u32 DecodeHit(const u8 *data, u32 size, HitMessage *out) {
  if (!SizeIs(data, size, kHitSize)) return Refuse(out);
  *out = HitMessage{data[0], data[1], data[2]};
  return 1;
}

u32 DecodeDeath(const u8 *data, u32 size, DeathMessage *out) {
  if (!SizeIs(data, size, kDeathSize)) return Refuse(out);
  *out = DeathMessage{data[0], data[1]};
  return 1;
}

u32 DecodeChat(const u8 *data, u32 size, ChatMessage *out) {
  if (!SizeIs(data, size, kChatSize)) return Refuse(out);
  out->senderId = data[0];
  // All 24 bytes are copied before the terminator test, so the test sees exactly what was sent.
  std::memcpy(out->text, data + 1, kChatTextSize);
  if (!Terminated(out->text, kChatTextSize) || out->text[0] == 0) return Refuse(out);
  return 1;
}

u32 DecodePingResult(const u8 *data, u32 size, PingResultMessage *out) {
  if (!SizeIs(data, size, kPingResultSize)) return Refuse(out);
  out->playerId = GetU32(data);
  out->roundTripMs = GetF32(data + 4);
  // A NaN is caught by isfinite. Every comparison with NaN is false, so it would pass both range
  // tests.
  if (!std::isfinite(out->roundTripMs) || out->roundTripMs < 0.0f ||
      out->roundTripMs > static_cast<f32>(kMaxRoundTripMs) || out->playerId > 255) {
    return Refuse(out);
  }
  return 1;
}

u32 DecodePingEcho(const u8 *data, u32 size, PingEchoMessage *out) {
  if (!SizeIs(data, size, kPingEchoSize)) return Refuse(out);
  out->clock = GetU32(data);
  out->playerId = GetU32(data + 4);
  if (out->playerId >= kMaxHumanPlayers) return Refuse(out);
  return 1;
}

u32 DecodeByte(const u8 *data, u32 size, u8 *out) {
  *out = 0;
  // The output is zeroed before the size test, so a failed decode leaves 0 like the other
  // decoders.
  if (!SizeIs(data, size, 1)) return 0;
  *out = data[0];
  return 1;
}

u32 DecodeU32Payload(const u8 *data, u32 size, u32 *out) {
  *out = 0;
  if (!SizeIs(data, size, 4)) return 0;
  *out = GetU32(data);
  return 1;
}
