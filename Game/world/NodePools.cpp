/*
 * Implements the recycling pools. Each of the three node kinds moves between two lists: an active
 * doubly linked list, and a free stack linked only through `next`. Alloc pops the free stack, or
 * makes a new node when it is empty, and pushes the node onto the active front; Free unlinks it
 * and pushes it back. Walls are also recorded in a growing wall table, and their index + 1 is a
 * handle that lasts for the node's whole life. A free node is marked by owner -1 for walls and by
 * birthTick kNodeFree for smog and shards, and the Free methods refuse a node already carrying
 * that mark.
 */
#include "Game/world/NodePools.h"

#include <new>

#include "Engine/graphics/PrimitiveBatches.h"
#include "Engine/util/Timer.h"
#include "Game/world/Shards.h"
#include "Game/world/Smog.h"

void CtrailSegment::SetLife(u32 birth, i32 lifetimeSeconds, f32 damage) {
  birthTick = birth;
  lifetime = lifetimeSeconds;
  baseDamage = damage;
  currentDamage = damage;
}

int CtrailSegment::Decay(u32 now, f32 *fade) {
  if (!alive) return 0;
  // Unsigned age, so a frame counter that wrapped still gives the true age.
  const u32 age = now - birthTick;
  // A lifetime of 0 or less gives a span of 0, so every age counts as expired. The u64 keeps 60 x
  // lifetime from overflowing. Example: lifetime 5 gives a span of 300 frames, and at age 150
  // `left` is 0.5, so the current damage is half the base damage.
  const u64 span = lifetime > 0 ? 60ull * static_cast<u64>(lifetime) : 0;
  if (age >= span) return 0;
  const f32 left = 1.0f - static_cast<f32>(age) / static_cast<f32>(span);
  currentDamage = baseDamage * left;
  if (fade) *fade = left;
  return 1;
}

CnodePools::~CnodePools() { Clear(); }

void CnodePools::PushFront(CpoolNode **head, CpoolNode *node) {
  node->prev = nullptr;
  node->next = *head;
  if (*head) (*head)->prev = node;
  *head = node;
}

void CnodePools::Unlink(CpoolNode **head, CpoolNode *node) {
  if (node->prev) {
    node->prev->next = node->next;
  } else {
    *head = node->next;
  }
  if (node->next) node->next->prev = node->prev;
  node->prev = nullptr;
  node->next = nullptr;
}

CpoolNode *CnodePools::PopFree(CpoolNode **freeHead) {
  CpoolNode *node = *freeHead;
  if (node) {
    *freeHead = node->next;
    node->next = nullptr;
  }
  return node;
}

void CnodePools::DeleteList(CpoolNode *head) {
  while (head) {
    CpoolNode *next = head->next;
    delete head;
    head = next;
  }
}

CtrailSegment *CnodePools::NewSegment() {
  if (wallTableCount == wallTableCapacity) {
    // The table starts at 64 entries and then doubles. The check below refuses a doubled size that
    // wrapped past the u32 range and so came out no larger than before.
    const u32 capacity = wallTableCapacity ? wallTableCapacity * 2 : 64;
    if (capacity <= wallTableCapacity) return nullptr;
    CtrailSegment **table = new (std::nothrow) CtrailSegment *[capacity];
    if (!table) return nullptr;
    for (u32 i = 0; i < wallTableCount; ++i) table[i] = wallTable[i];
    delete[] wallTable;
    wallTable = table;
    wallTableCapacity = capacity;
  }
  // The handle is the table index + 1, so 0 stays free to mean none. Freed walls are never taken
  // out of the table, which is why a recycled node keeps its handle.
  CtrailSegment *segment = new (std::nothrow) CtrailSegment(this, wallTableCount + 1);
  if (!segment) return nullptr;
  wallTable[wallTableCount++] = segment;
  return segment;
}

u32 CnodePools::AllocSegment(CtrailSegment **out, i32 owner) {
  if (!out) return 0;
  *out = nullptr;
  // -1 marks a free wall; a wall owned by "-1" could never be given back.
  if (owner < 0) return 0;
  // The most recently freed wall comes back first, with its old handle.
  CtrailSegment *segment = static_cast<CtrailSegment *>(PopFree(&freeWalls));
  if (!segment) segment = NewSegment();
  if (!segment) return 0;
  segment->owner = owner;
  // Nothing of the node's previous wall may carry over into this one.
  segment->SetLife(0, 0, 0.0f);
  PushFront(&activeWalls, segment);
  segment->alive = 1;
  ++liveWallCount;
  *out = segment;
  return 1;
}

u32 CnodePools::FreeSegment(CtrailSegment *segment) {
  // Owner -1 marks a free wall. A second release therefore returns 0 instead of unlinking a node
  // that is not on the active list and lowering liveWallCount twice.
  if (!segment || segment->ownerPool != this || segment->owner == -1) return 0;
  Unlink(&activeWalls, segment);
  segment->alive = 0;
  --liveWallCount;
  segment->owner = -1;
  // The free stack uses only `next`; Unlink has already cleared both links.
  segment->next = freeWalls;
  freeWalls = segment;
  return 1;
}

u32 CnodePools::AllocSmog(CsmogParticle **out) {
  if (!out) return 0;
  CsmogParticle *particle = static_cast<CsmogParticle *>(PopFree(&freeSmog));
  if (!particle) particle = new (std::nothrow) CsmogParticle(this);
  *out = particle;
  if (!particle) return 0;
  particle->birthTick = 0;
  PushFront(&activeSmog, particle);
  return 1;
}

u32 CnodePools::FreeSmog(CsmogParticle *particle) {
  // birthTick kNodeFree marks a free particle; AllocSmog resets it to 0.
  if (!particle || particle->ownerPool != this || particle->birthTick == kNodeFree) return 0;
  Unlink(&activeSmog, particle);
  particle->birthTick = kNodeFree;
  particle->next = freeSmog;
  freeSmog = particle;
  return 1;
}

u32 CnodePools::AllocPiece(Cshard **out) {
  if (!out) return 0;
  Cshard *shard = static_cast<Cshard *>(PopFree(&freeShards));
  if (!shard) shard = new (std::nothrow) Cshard(this);
  *out = shard;
  if (!shard) return 0;
  shard->birthTick = 0;
  PushFront(&activeShards, shard);
  return 1;
}

u32 CnodePools::FreePiece(Cshard *shard) {
  if (!shard || shard->ownerPool != this || shard->birthTick == kNodeFree) return 0;
  Unlink(&activeShards, shard);
  shard->birthTick = kNodeFree;
  shard->next = freeShards;
  freeShards = shard;
  return 1;
}

Cshard *CnodePools::FirstActiveShard() const { return static_cast<Cshard *>(activeShards); }

u32 CnodePools::UpdateShards(CprimitiveBatches *batches) {
  if (!batches) return 0;
  // The group belongs to the batches it was made in; drawing into others
  // starts a new one there.
  if (shardBatches != batches) ReleaseResource();
  // ReleaseResource above left -1 here when the batches changed, so a new group is made in the new
  // batches.
  if (shardQuadGroup == -1) {
    if (!batches->CreateQuadGroup(&shardQuadGroup)) {
      shardQuadGroup = -1;
      return 0;
    }
    shardBatches = batches;
  }
  batches->ClearQuadGroup(shardQuadGroup);
  const u32 now = GetFrameCount();
  for (CpoolNode *node = activeShards; node;) {
    Cshard *shard = static_cast<Cshard *>(node);
    // Read before the shard may go back to the free list.
    node = node->next;
    if (!shard->Update(now, batches, shardQuadGroup)) FreePiece(shard);
  }
  return 1;
}

u32 CnodePools::ReleaseResource() {
  if (shardQuadGroup != -1 && shardBatches) shardBatches->DeleteQuadGroup(shardQuadGroup);
  shardQuadGroup = -1;
  shardBatches = nullptr;
  return 1;
}

void CnodePools::Clear() {
  // Each list is deleted through the virtual destructor. Afterwards ResolveSegment returns null
  // for every handle, because wallTableCount is 0.
  DeleteList(activeWalls);
  DeleteList(activeSmog);
  DeleteList(activeShards);
  DeleteList(freeWalls);
  DeleteList(freeSmog);
  DeleteList(freeShards);
  activeWalls = freeWalls = nullptr;
  activeSmog = freeSmog = nullptr;
  activeShards = freeShards = nullptr;
  liveWallCount = 0;
  delete[] wallTable;
  wallTable = nullptr;
  wallTableCount = 0;
  wallTableCapacity = 0;
}

CtrailSegment *CnodePools::ResolveSegment(u32 handle) const {
  // Handles are only ever given out as index + 1, so handles 1 to wallTableCount map onto slots 0
  // to wallTableCount - 1.
  if (handle == 0 || handle > wallTableCount) return nullptr;
  return wallTable[handle - 1];
}
