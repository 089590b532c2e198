// PlayerState: where one vehicle is, where it faces, what it is doing and
// whether it lives, as the state messages carry it.
//
// On the wire it is 19 bytes in a 20-byte slot, little-endian, f32 in IEEE
// single precision: x at 0, z at 4, heading x at 8, heading z at 12, events at
// 16, player id at 17, alive at 18, one padding byte at 19. The world is a
// plane, so y is not sent. The in-memory record has the same layout; the
// codecs below still go byte by byte so the wire format never depends on the
// machine, and the padding always leaves as zero.
#pragma once
#include "Platform/types.h"

struct PlayerState {
  f32 x;
  f32 z;
  f32 headingX;
  f32 headingZ;
  u8 events;
  u8 playerId;
  u8 alive;  // 1 when the vehicle is alive
};
static_assert(sizeof(PlayerState) == 20, "19 bytes of state in a 20-byte slot");

constexpr u32 kPlayerStateSize = 19;
constexpr u32 kPlayerStateSlot = 20;

// Writes the record into a 20-byte slot, padding zeroed.
void EncodePlayerState(const PlayerState &state, u8 slot[kPlayerStateSlot]);
// Reads a record from `size` bytes; 0 (and *state zeroed) when fewer than 19
// bytes are given. The values are not checked: the world does that.
u32 DecodePlayerState(const u8 *bytes, u32 size, PlayerState *state);
