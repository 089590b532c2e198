// Recycling pools of the small arena effects: frozen trail walls, smog
// particles and flying wall shards.
//
// Dozens of these are made and dropped every second. A node is taken from the
// heap only the first time its pool runs dry; released nodes wait on a free
// list (a stack, so the most recently released node comes back first) and are
// deleted only when the pools are cleared with the world. Taking and giving
// back a node are O(1) list operations.
//
// Grid cells refer to walls by a 32-bit handle (the node's index in the pool's
// wall table + 1; 0 = none) instead of by address, since an address does not
// fit in 32 bits. A wall node keeps its handle for its whole life, through any
// number of recyclings, and ResolveSegment turns the handle back into the node.
#pragma once
#include "Platform/math.h"
#include "Platform/types.h"

class CnodePools;
class CprimitiveBatches;
class CsmogParticle;  // Game/world/Smog.h
class Cshard;  // Game/world/Shards.h

// What a node's in-use field holds while the node waits on a free list.
constexpr u32 kNodeFree = 0xFFFFFFFFu;

// Base of every pooled node; the virtual destructor lets the pools delete the
// three kinds in one loop.
class CpoolNode {
 public:
  explicit CpoolNode(CnodePools *pool) : ownerPool(pool) {}
  virtual ~CpoolNode() = default;
  CpoolNode(const CpoolNode &) = delete;
  CpoolNode &operator=(const CpoolNode &) = delete;

  CnodePools *const ownerPool;
  // Links of whichever list (active or free) the node is on. Free lists use
  // only `next`.
  CpoolNode *prev = nullptr;
  CpoolNode *next = nullptr;
};

// One frozen piece of neon wall between two trail points.
class CtrailSegment : public CpoolNode {
 public:
  CtrailSegment(CnodePools *pool, u32 handle) : CpoolNode(pool), id(handle) {}

  // Starts the wall's life in the arena: birth frame, lifetime in whole
  // seconds and base damage. The current damage starts at the base damage, so
  // a wall driven into before the first wall pass deals its full damage and
  // never a value left over from the node's previous use.
  void SetLife(u32 birthTick, i32 lifetimeSeconds, f32 baseDamage);

  // The ageing rule, applied once per step at frame `now`: while the wall is
  // alive and younger than 60 x lifetime frames, its current damage falls
  // linearly from the base damage to 0 and 1 is returned, with the fraction
  // left (1 at birth) in *fade when given. Returns 0 when the wall was killed
  // or has expired and must leave the arena.
  int Decay(u32 now, f32 *fade = nullptr);

  // Breaks the wall into nine shards thrown along `direction` (the vehicle's
  // heading) at a speed that grows with `impactSpeed` (units per second). The
  // wall itself stays; its pass or its trail gives it back. Returns 0 when
  // pool C ran dry (the shards made so far fly on). Made with the shards, in
  // Game/world/Shards.cpp.
  int ShatterOnImpact(const Vec3 &direction, f32 impactSpeed);
  // Breaks the wall into sixteen small shards that pop out along `direction`
  // and fall: a chain going down with its owner, or walls burnt by the
  // closing arena. Returns 0 when pool C ran dry.
  int ShatterInBlast(const Vec3 &direction);

  // The wall's next node on the active wall list (towards older walls).
  CtrailSegment *NextActive() const { return static_cast<CtrailSegment *>(next); }

  // Corners: first point at ground level, second point at ground level, first
  // point raised by the wall height, second point raised. The ground line runs
  // from the second corner to the first.
  Vec3 corners[4];
  f32 colour[4] = {0, 0, 0, 0};  // R, G, B, A in 0..1
  u32 birthTick = 0;
  i32 lifetime = 0;  // whole seconds
  f32 baseDamage = 0;
  i32 owner = -1;  // player id; -1 while the node is free
  u32 passStamp = kNodeFree;  // the computer drivers' once-per-decision mark
  u8 alive = 0;  // 1 while on the active list; collisions clear it to kill the wall
  f32 currentDamage = 0;
  const u32 id;  // handle stored in grid cells: wall-table index + 1
};

class CnodePools {
 public:
  CnodePools() = default;
  // Deletes every node still held, so a world that forgets to clear leaks nothing.
  ~CnodePools();
  CnodePools(const CnodePools &) = delete;
  CnodePools &operator=(const CnodePools &) = delete;

  // Takes a wall node for `owner`, alive and at the front of the active list.
  // Returns 0 with *out null when the heap is exhausted.
  u32 AllocSegment(CtrailSegment **out, i32 owner);
  // Gives a wall back. Returns 0 and changes nothing when it is already free.
  u32 FreeSegment(CtrailSegment *segment);
  u32 AllocSmog(CsmogParticle **out);
  u32 FreeSmog(CsmogParticle *particle);
  u32 AllocPiece(Cshard **out);
  u32 FreePiece(Cshard *shard);

  // Moves every shard one step and draws it into the pools' one shard quad
  // group in `batches` (made on first use, emptied each call); a shard whose
  // age reaches its lifetime goes back to pool C instead. Returns 0 when the
  // group cannot be made.
  u32 UpdateShards(CprimitiveBatches *batches);
  // Deletes the shard quad group (end of a game); the next UpdateShards makes
  // a new one. Returns 1.
  u32 ReleaseResource();
  i32 GetShardQuadGroup() const { return shardQuadGroup; }
  // The newest flying shard; follow `next` for older ones.
  Cshard *FirstActiveShard() const;

  // Deletes every node of every list (active walls, smog and shards, then the
  // free lists) and leaves the pools empty. Every wall handle becomes invalid.
  // The shard quad group is kept: ReleaseResource deletes it.
  void Clear();

  // The wall node of a handle, free or in use; null for 0 or a handle this
  // pool never gave out.
  CtrailSegment *ResolveSegment(u32 handle) const;

  // The newest live wall; follow NextActive for older ones.
  CtrailSegment *FirstActiveSegment() const { return static_cast<CtrailSegment *>(activeWalls); }

  u32 GetLiveWallCount() const { return liveWallCount; }

 private:
  static void PushFront(CpoolNode **head, CpoolNode *node);
  static void Unlink(CpoolNode **head, CpoolNode *node);
  static CpoolNode *PopFree(CpoolNode **freeHead);
  static void DeleteList(CpoolNode *head);
  // Makes a new wall node and enters it in the wall table; null when out of memory.
  CtrailSegment *NewSegment();

  CpoolNode *activeWalls = nullptr;
  CpoolNode *freeWalls = nullptr;
  CpoolNode *activeSmog = nullptr;
  CpoolNode *freeSmog = nullptr;
  CpoolNode *activeShards = nullptr;
  CpoolNode *freeShards = nullptr;
  i32 shardQuadGroup = -1;
  u32 liveWallCount = 0;
  // Where the shard quad group lives, so that it can be deleted there.
  CprimitiveBatches *shardBatches = nullptr;

  // Every wall node ever made, by handle - 1.
  CtrailSegment **wallTable = nullptr;
  u32 wallTableCount = 0;
  u32 wallTableCapacity = 0;
};
