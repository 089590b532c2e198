// The game's messages between the game server and its clients: their type
// numbers, their records, and the one encoder and decoder of each.
//
// Every record travels little-endian, f32 in IEEE single precision, at the
// sizes below; padding always leaves as zero and is never read. A decoder
// is the only way the game reads a payload: it checks the length against
// the layout, counts against 8, floats for being finite, strings for a
// terminator inside their field, and the ranges each field may hold. It
// returns 1 with the record filled, or 0 with the record zeroed, and then
// the message is dropped. Whether the sender may speak for an id is for the
// receiver to judge; the decoder only knows what ids can exist.
//
// Player ids: 0 to 7 human players (their connection slot), 8 and up
// computer drivers, 120 a client that has no id yet, 255 nobody (the arena
// as a killer).
#pragma once
#include "Game/world/PlayerState.h"
#include "Network/Framing.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Platform/types.h"

// Message types of the game (the transport's own, 111, 1004, 3000, 3001 and
// 4001 to 4004, are in Network/Framing.h).
constexpr i32 kMsgJoin = 200;          // C->S: the joining player's PlayerEntry
constexpr i32 kMsgRoster = 201;        // S->all: level, players and scores
constexpr i32 kMsgSnapshot = 202;      // S->all: every player's state, tick, round length
constexpr i32 kMsgEnterRound = 203;    // S->all: a ready client enters the round at a tick
constexpr i32 kMsgReady = 204;         // C->S: the sender's countdown ended
constexpr i32 kMsgHit = 206;           // S->all: shield, armour, id of a vehicle hit
constexpr i32 kMsgDeath = 207;         // S->all: victim, killer
constexpr i32 kMsgRespawn = 208;       // C->S: the sender asks to be placed
constexpr i32 kMsgLeave = 210;         // S->all: a player leaves
constexpr i32 kMsgRoundState = 211;    // S->all: 0 round over, 1 next round set up
constexpr i32 kMsgChatLine = 212;      // C->S and S->all: sender and a 24-byte line
constexpr i32 kMsgEndGame = 1001;      // no sender; a client ends its game on it

// Payload sizes.
constexpr u32 kPlayerEntrySize = 35;
constexpr u32 kRosterSize = 444;
constexpr u32 kSnapshotSize = 172;
constexpr u32 kEnterRoundSize = 8;
constexpr u32 kHitSize = 3;
constexpr u32 kDeathSize = 2;
constexpr u32 kChatSize = 25;
constexpr u32 kChatTextSize = 24;
constexpr u32 kPingSize = 4;
constexpr u32 kPingResultSize = 8;
constexpr u32 kPingEchoSize = 8;
constexpr u32 kAssignSlotSize = 4;

// The longest round trip a ping result (4003) reports, in milliseconds: the
// server answers only echoes of clocks it sent within it.
constexpr u32 kMaxRoundTripMs = 60000;

// The server's clock (4002) goes to every client once every this many
// steps of the 60 a second, in every phase of a game, and every client with
// an id echoes it (4004): the round trip every scoreboard shows. Whether a
// peer is still there is the transport's to judge (Network/Liveness.h).
constexpr u32 kPingIntervalTicks = 122;
constexpr u32 kPingIntervalMs = kPingIntervalTicks * 1000 / 60;
// A DeathMatch client whose vehicle is alive sends its state again after
// this many steps without a change (a quarter second), so one lost state
// datagram puts the server's copy out of step only until the next one.
constexpr u32 kStateRefreshSteps = 15;
// How long a joiner goes on trying to reach the next round's server after
// the round is over, and so how long that server keeps a place and a
// character for each player of the round before.
constexpr u32 kNextRoundRejoinMs = 30000;

// The highest id a state message (111) may carry.
constexpr u8 kMaxStatePlayerId = 16;
constexpr u32 kMaxHumanPlayers = 8;

struct RosterMessage {
  char levelName[64];
  u8 count;
  PlayerEntry entries[8];  // entries from `count` on are zero
  ScoreTriple scores[8];
};

struct SnapshotMessage {
  u8 count;
  PlayerState states[8];  // states from `count` on are zero
  u32 serverTick;
  u32 roundLength;  // seconds
};

struct EnterRoundMessage {
  u8 playerId;
  u32 serverTick;
};

struct HitMessage {
  u8 shield;
  u8 armour;
  u8 playerId;
};

struct DeathMessage {
  u8 victimId;
  u8 killerId;  // 255: the arena
};

struct ChatMessage {
  u8 senderId;
  char text[kChatTextSize];  // terminated, not empty
};

struct PingResultMessage {
  u32 playerId;
  f32 roundTripMs;
};

struct PingEchoMessage {
  u32 clock;
  u32 playerId;
};

// ---- Encoders: write exactly the payload size into `out`.
void EncodePlayerEntry(const PlayerEntry &entry, u8 out[kPlayerEntrySize]);
void EncodeRoster(const RosterMessage &roster, u8 out[kRosterSize]);
void EncodeSnapshot(const SnapshotMessage &snapshot, u8 out[kSnapshotSize]);
void EncodeEnterRound(const EnterRoundMessage &message, u8 out[kEnterRoundSize]);
void EncodeHit(const HitMessage &message, u8 out[kHitSize]);
void EncodeDeath(const DeathMessage &message, u8 out[kDeathSize]);
// 0 (nothing written) for an empty or unterminated line.
u32 EncodeChat(const ChatMessage &message, u8 out[kChatSize]);
void EncodePingResult(const PingResultMessage &message, u8 out[kPingResultSize]);
void EncodePingEcho(const PingEchoMessage &message, u8 out[kPingEchoSize]);
void EncodeU32Payload(u32 value, u8 out[4]);

// ---- Decoders: `size` is the payload length the frame announced.
// A state (111) from a 20-byte slot: finite coordinates and heading, alive
// 0 or 1, id 0 to 16.
u32 DecodeStateMessage(const u8 *data, u32 size, PlayerState *out);
// A join (200): the name terminated inside its field, id below 8.
u32 DecodeJoin(const u8 *data, u32 size, PlayerEntry *out);
// A roster (201): level name terminated, count at most 8, names terminated.
u32 DecodeRoster(const u8 *data, u32 size, RosterMessage *out);
// A snapshot (202): count at most 8, every counted state finite.
u32 DecodeSnapshot(const u8 *data, u32 size, SnapshotMessage *out);
u32 DecodeEnterRound(const u8 *data, u32 size, EnterRoundMessage *out);
u32 DecodeHit(const u8 *data, u32 size, HitMessage *out);
u32 DecodeDeath(const u8 *data, u32 size, DeathMessage *out);
// A chat line (212): terminated inside 24 bytes and not empty.
u32 DecodeChat(const u8 *data, u32 size, ChatMessage *out);
// A ping result (4003): a finite round trip of 0 to kMaxRoundTripMs.
u32 DecodePingResult(const u8 *data, u32 size, PingResultMessage *out);
// An echo (4004): the sender must be a human player (below 8).
u32 DecodePingEcho(const u8 *data, u32 size, PingEchoMessage *out);
// One-byte payloads (204, 208, 210, 211): exactly one byte.
u32 DecodeByte(const u8 *data, u32 size, u8 *out);
// Four-byte payloads (1004, 3001, 4002): exactly four bytes.
u32 DecodeU32Payload(const u8 *data, u32 size, u32 *out);
