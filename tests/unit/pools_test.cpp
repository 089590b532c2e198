// The recycling pools of trail walls, smog particles and shards.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <vector>

#include "Game/world/NodePools.h"
#include "Game/world/Shards.h"
#include "Game/world/Smog.h"

namespace {

std::vector<CtrailSegment *> ActiveWalls(const CnodePools &pools) {
  std::vector<CtrailSegment *> walls;
  for (CtrailSegment *w = pools.FirstActiveSegment(); w; w = w->NextActive()) walls.push_back(w);
  return walls;
}

}  // namespace

TEST(NodePools, AWallIsFreedOnceAndTheLastFreedComesBackFirst) {
  CnodePools pools;
  CtrailSegment *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_EQ(pools.AllocSegment(&a, 1), 1u);
  ASSERT_EQ(pools.AllocSegment(&b, 2), 1u);
  ASSERT_EQ(pools.AllocSegment(&c, 3), 1u);
  EXPECT_EQ(a->alive, 1);
  EXPECT_EQ(b->owner, 2);
  EXPECT_EQ(ActiveWalls(pools), (std::vector<CtrailSegment *>{c, b, a}));

  EXPECT_EQ(pools.FreeSegment(b), 1u);
  EXPECT_EQ(b->owner, -1);
  EXPECT_EQ(b->alive, 0);
  EXPECT_EQ(pools.FreeSegment(b), 0u);  // already free: nothing changes
  EXPECT_EQ(pools.GetLiveWallCount(), 2u);
  EXPECT_EQ(ActiveWalls(pools), (std::vector<CtrailSegment *>{c, a}));
  EXPECT_EQ(pools.FreeSegment(a), 1u);

  // Last in, first out; a double free must not have put b on the free list twice.
  CtrailSegment *again = nullptr;
  ASSERT_EQ(pools.AllocSegment(&again, 4), 1u);
  EXPECT_EQ(again, a);
  ASSERT_EQ(pools.AllocSegment(&again, 5), 1u);
  EXPECT_EQ(again, b);
  ASSERT_EQ(pools.AllocSegment(&again, 6), 1u);
  EXPECT_NE(again, a);
  EXPECT_NE(again, b);
  EXPECT_NE(again, c);
  EXPECT_EQ(pools.GetLiveWallCount(), 4u);

  // A wall that is not this pool's, or no wall, is refused.
  CnodePools other;
  CtrailSegment *foreign = nullptr;
  ASSERT_EQ(other.AllocSegment(&foreign, 1), 1u);
  EXPECT_EQ(pools.FreeSegment(foreign), 0u);
  EXPECT_EQ(foreign->owner, 1);
  EXPECT_EQ(pools.FreeSegment(nullptr), 0u);
  // An owner of -1 would make the wall look free for ever.
  EXPECT_EQ(pools.AllocSegment(&foreign, -1), 0u);
  EXPECT_EQ(foreign, nullptr);
}

TEST(NodePools, HandlesResolveToTheSameNodeThroughRecycling) {
  CnodePools pools;
  std::vector<CtrailSegment *> walls(100);
  for (CtrailSegment *&w : walls) ASSERT_EQ(pools.AllocSegment(&w, 0), 1u);
  for (CtrailSegment *w : walls) EXPECT_EQ(pools.ResolveSegment(w->id), w);
  const u32 id = walls[37]->id;
  pools.FreeSegment(walls[37]);
  EXPECT_EQ(pools.ResolveSegment(id), walls[37]);  // free nodes still resolve; callers check alive
  CtrailSegment *again = nullptr;
  pools.AllocSegment(&again, 1);
  EXPECT_EQ(again->id, id);
  EXPECT_EQ(pools.ResolveSegment(0), nullptr);
  EXPECT_EQ(pools.ResolveSegment(101), nullptr);
  EXPECT_EQ(pools.ResolveSegment(0xFFFFFFFFu), nullptr);
}

TEST(NodePools, ARecycledWallCarriesNothingOver) {
  CnodePools pools;
  CtrailSegment *wall = nullptr;
  ASSERT_EQ(pools.AllocSegment(&wall, 1), 1u);
  wall->SetLife(500, 9, 40.0f);
  wall->currentDamage = 3.0f;
  pools.FreeSegment(wall);
  ASSERT_EQ(pools.AllocSegment(&wall, 2), 1u);
  EXPECT_EQ(wall->baseDamage, 0.0f);
  EXPECT_EQ(wall->currentDamage, 0.0f);
  // Set up for the arena, it deals its full damage before its first wall pass.
  wall->SetLife(900, 5, 25.0f);
  EXPECT_EQ(wall->currentDamage, 25.0f);
  EXPECT_EQ(wall->birthTick, 900u);
  EXPECT_EQ(wall->lifetime, 5);
}

TEST(NodePools, LiveWallCountFollowsTheActiveListThroughAnySequence) {
  CnodePools pools;
  std::list<CtrailSegment *> model;  // newest first, like the active list
  std::vector<CtrailSegment *> everFreed;
  std::mt19937 rng(77);
  for (int step = 0; step < 5000; ++step) {
    const int action = static_cast<int>(rng() % 3);
    if (action == 0 || model.empty()) {
      CtrailSegment *w = nullptr;
      ASSERT_EQ(pools.AllocSegment(&w, static_cast<i32>(rng() % 8)), 1u);
      model.push_front(w);
      everFreed.erase(std::remove(everFreed.begin(), everFreed.end(), w), everFreed.end());
    } else if (action == 1) {
      auto it = model.begin();
      std::advance(it, rng() % model.size());
      ASSERT_EQ(pools.FreeSegment(*it), 1u);
      everFreed.push_back(*it);
      model.erase(it);
    } else if (!everFreed.empty()) {
      ASSERT_EQ(pools.FreeSegment(everFreed[rng() % everFreed.size()]), 0u);
    }
    ASSERT_EQ(pools.GetLiveWallCount(), model.size());
  }
  EXPECT_EQ(ActiveWalls(pools), std::vector<CtrailSegment *>(model.begin(), model.end()));
  for (CtrailSegment *w : model) EXPECT_TRUE(w->alive == 1 && w->owner >= 0);
  for (CtrailSegment *w : everFreed) EXPECT_TRUE(w->alive == 0 && w->owner == -1);
}

// Smog particles and shards mark "free" in their birth tick.
template <typename Node>
void CheckBirthTickPool(u32 (CnodePools::*alloc)(Node **), u32 (CnodePools::*release)(Node *)) {
  CnodePools pools;
  Node *a = nullptr, *b = nullptr;
  ASSERT_EQ((pools.*alloc)(&a), 1u);
  ASSERT_EQ((pools.*alloc)(&b), 1u);
  EXPECT_EQ(a->birthTick, 0u);
  a->birthTick = 1234;
  EXPECT_EQ((pools.*release)(a), 1u);
  EXPECT_EQ(a->birthTick, kNodeFree);
  EXPECT_EQ((pools.*release)(a), 0u);
  EXPECT_EQ((pools.*release)(nullptr), 0u);
  Node *again = nullptr;
  ASSERT_EQ((pools.*alloc)(&again), 1u);
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->birthTick, 0u);
  ASSERT_EQ((pools.*alloc)(&again), 1u);
  EXPECT_NE(again, a);
  EXPECT_NE(again, b);
}

TEST(NodePools, SmogAndShardPoolsRecycleTheSameWay) {
  CheckBirthTickPool<CsmogParticle>(&CnodePools::AllocSmog, &CnodePools::FreeSmog);
  CheckBirthTickPool<Cshard>(&CnodePools::AllocPiece, &CnodePools::FreePiece);
}

// Nodes on the free lists are deleted too: the leak checker of the sanitizer
// build reports any that Clear left behind.
TEST(NodePools, ClearDeletesActiveAndFreeNodesAndStartsOver) {
  CnodePools pools;
  CtrailSegment *w[4];
  CsmogParticle *s[3];
  Cshard *p[3];
  for (CtrailSegment *&x : w) ASSERT_EQ(pools.AllocSegment(&x, 1), 1u);
  for (CsmogParticle *&x : s) ASSERT_EQ(pools.AllocSmog(&x), 1u);
  for (Cshard *&x : p) ASSERT_EQ(pools.AllocPiece(&x), 1u);
  pools.FreeSegment(w[1]);
  pools.FreeSmog(s[0]);
  pools.FreePiece(p[2]);
  const u32 oldId = w[3]->id;

  pools.Clear();
  EXPECT_EQ(pools.GetLiveWallCount(), 0u);
  EXPECT_EQ(pools.FirstActiveSegment(), nullptr);
  EXPECT_EQ(pools.ResolveSegment(oldId), nullptr);

  CtrailSegment *fresh = nullptr;
  ASSERT_EQ(pools.AllocSegment(&fresh, 2), 1u);
  EXPECT_EQ(fresh->id, 1u);
  EXPECT_EQ(pools.GetLiveWallCount(), 1u);
  pools.Clear();
  pools.Clear();  // twice is harmless
}
