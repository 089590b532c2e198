/*
 * Turns a PlayerState into its 20-byte little-endian slot and back, one byte at a time through two
 * float helpers, so the bytes match on any machine.
 */
#include "Game/world/PlayerState.h"

#include <cstring>

namespace {

// The float's bits are copied into an integer first, then written low byte first.
void PutF32(u8 *out, f32 value) {
  u32 bits;
  std::memcpy(&bits, &value, 4);
  out[0] = static_cast<u8>(bits);
  out[1] = static_cast<u8>(bits >> 8);
  out[2] = static_cast<u8>(bits >> 16);
  out[3] = static_cast<u8>(bits >> 24);
}

// Rebuilds the bits in the order PutF32 wrote them, low byte first.
f32 GetF32(const u8 *in) {
  const u32 bits = static_cast<u32>(in[0]) | static_cast<u32>(in[1]) << 8 | static_cast<u32>(in[2]) << 16 |
                   static_cast<u32>(in[3]) << 24;
  f32 value;
  std::memcpy(&value, &bits, 4);
  return value;
}

}  // namespace

void EncodePlayerState(const PlayerState &state, u8 slot[kPlayerStateSlot]) {
  std::memset(slot, 0, kPlayerStateSlot);
  PutF32(slot + 0, state.x);
  PutF32(slot + 4, state.z);
  PutF32(slot + 8, state.headingX);
  PutF32(slot + 12, state.headingZ);
  slot[16] = state.events;
  slot[17] = state.playerId;
  slot[18] = state.alive;
}

u32 DecodePlayerState(const u8 *bytes, u32 size, PlayerState *state) {
  // The record is zeroed ahead of the check, so a null `bytes` also returns 0 with a zeroed
  // record.
  std::memset(state, 0, sizeof(*state));
  if (!bytes || size < kPlayerStateSize) return 0;
  state->x = GetF32(bytes + 0);
  state->z = GetF32(bytes + 4);
  state->headingX = GetF32(bytes + 8);
  state->headingZ = GetF32(bytes + 12);
  state->events = bytes[16];
  state->playerId = bytes[17];
  state->alive = bytes[18];
  return 1;
}
