// Cworld: one arena in play.
//
// The vehicles in it (their slot is their index in `players`), the per-slot
// score table, the round tick, the arena grid with its points and edges, the
// node pools of trail walls, smog and shards, and the two primitive groups
// the arena is drawn in.
//
// The program keeps exactly two: the client world, which every machine runs
// as its picture of the race (it draws, plays the engine sounds and shatters
// walls, but never applies damage), and the server world, which the hosting
// machine (and every local game) runs as the authority (it applies damage,
// decides deaths, pays circuit points and holds the computer drivers). Both
// run the same motion, trails and collision tests, so the picture and the
// verdicts agree while both see the same inputs.
//
// One step, in this order: Update (vehicles, trails, collisions), then
// UpdateWalls (sudden death), then UpdateTrailSegments (wall decay, expiry
// and drawing). Within Update the slots go in order, and each slot's new
// walls are in the grid before the next slot is tested.
//
// A world holds at most eight vehicles: AddPlayer refuses a ninth.
#pragma once
#include <vector>

#include "Game/world/Grid.h"
#include "Game/world/NodePools.h"
#include "Platform/math.h"
#include "Platform/types.h"

class Cvehicle;
class CprimitiveBatches;

struct ScoreTriple {
  u32 playerId;
  u32 kills;
  u32 deaths;
};
static_assert(sizeof(ScoreTriple) == 12);

struct SpawnPoint {
  Vec3 position;
  Vec3 heading;
};
static_assert(sizeof(SpawnPoint) == 24);

class Cworld {
 public:
  static constexpr u32 kClientWorld = 1;
  static constexpr u32 kServerWorld = 2;
  static constexpr u32 kMaxPlayers = 8;
  static constexpr u8 kNoLocalPlayer = 120;
  static constexpr u8 kArenaKiller = 255;

  Cworld();
  // Empties the world (see Empty).
  ~Cworld();
  Cworld(const Cworld &) = delete;
  Cworld &operator=(const Cworld &) = delete;

  // The primitive batches of the graphics system, where the world's quad and
  // line groups are made. Without them no group can be made and Update does
  // nothing, as when a group cannot be created.
  void SetBatches(CprimitiveBatches *primitiveBatches) { batches = primitiveBatches; }
  CprimitiveBatches *GetBatches() const { return batches; }

  // No bound check: `slot` below GetPlayerCount().
  Cvehicle *GetPlayer(u32 slot) const { return players[slot]; }
  u32 GetPlayerCount() const { return static_cast<u32>(players.size()); }
  ScoreTriple *GetSlotScore(u32 slot) { return &scores[slot]; }
  // Appends a vehicle (the world owns it from now on) and starts its score
  // triple at {player id, 0, 0}. Returns its slot, or -1 when the world is
  // full or the vehicle is null (the caller still owns it then).
  i32 AddPlayer(Cvehicle *vehicle);

  void SetFlags(u32 bits) { flags |= bits; }
  bool HasFlags(u32 bits) const { return (flags & bits) == bits; }
  bool TakeFlags(u32 bits);
  void SetFlags2(u32 bits) { flags2 |= bits; }
  bool HasFlags2(u32 bits) const { return (flags2 & bits) == bits; }
  bool TakeFlags2(u32 bits);
  bool IsClient() const { return HasFlags(kClientWorld); }
  bool IsServer() const { return HasFlags(kServerWorld); }

  // One step of every vehicle, trail and collision.
  void Update();
  // Sudden death and the drawing of the arena edges; it also empties the
  // quad group that UpdateTrailSegments then adds the walls to. Defined with
  // the sudden-death rules, in their own file.
  void UpdateWalls();
  // Decay, expiry and (client world) drawing of the trail walls.
  void UpdateTrailSegments();
  // Takes out of the arena the walls `owner`'s trail cut after frame `since`:
  // no collision sees them from now on, and the next wall pass frees them.
  void TakeBackWalls(i32 owner, u32 since);

  // Frees every vehicle (trail, boost-image list and all), every pooled
  // node, the grid, the spawn points and the world's primitive groups. The
  // world can be used again afterwards. Must run while the graphics system
  // (and so the batches) still exists.
  void Empty();

  u32 flags = 0;
  std::vector<Cvehicle *> players;
  u8 localPlayerId = kNoLocalPlayer;
  i32 localPlayerIndex = -1;
  u32 clientFlag = 0;
  ScoreTriple scores[kMaxPlayers] = {};
  u32 tick = 0;
  u32 flags2 = 0;
  std::vector<SpawnPoint> spawnPoints;
  Cgrid grid;
  CnodePools pools;
  i32 quadGroup = -1;
  i32 lineGroup = -1;

 private:
  // Sets a wall the vehicle's trail froze this step into the arena.
  void PlaceNewWall(const Cvehicle &vehicle, CtrailSegment *wall, u32 birth);

  CprimitiveBatches *batches = nullptr;
};

// The two worlds of the program.
Cworld &GetClientWorld();
Cworld &GetServerWorld();
