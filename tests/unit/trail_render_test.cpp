// A trail drawn into the primitive batches (headless: the groups' records are
// read back): glowing quads and top lines where the chain stands, the smog
// sprites, what Deactivate and Destroy leave behind, and the chain's shard
// bursts.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/graphics/PrimitiveBatches.h"
#include "Engine/graphics/TextureManager.h"
#include "Engine/util/Timer.h"
#include "Game/world/NodePools.h"
#include "Game/world/Shards.h"
#include "Game/world/Smog.h"
#include "Game/world/Trail.h"
#include "Platform/random.h"

namespace {

std::vector<const QuadRecord *> Quads(const CprimitiveBatches &b, i32 id, int list) {
  std::vector<const QuadRecord *> out;
  const QuadGroup *g = b.GetQuadGroup(id);
  for (const QuadRecord *r = g ? g->head[list] : nullptr; r; r = r->next) out.push_back(r);
  return out;
}
std::vector<const LineRecord *> Lines(const CprimitiveBatches &b, i32 id) {
  std::vector<const LineRecord *> out;
  const LineGroup *g = b.GetLineGroup(id);
  for (const LineRecord *r = g ? g->head : nullptr; r; r = r->next) out.push_back(r);
  return out;
}
std::vector<const SpriteRecord *> Sprites(const CprimitiveBatches &b, i32 id) {
  std::vector<const SpriteRecord *> out;
  const SpriteGroup *g = b.GetSpriteGroup(id);
  for (const SpriteRecord *r = g ? g->head : nullptr; r; r = r->next) out.push_back(r);
  return out;
}
u32 ShardCount(const CnodePools &pools) {
  u32 n = 0;
  for (CpoolNode *s = pools.FirstActiveShard(); s; s = s->next) ++n;
  return n;
}
void ExpectAt(const GfxVertexColor &v, const Vec3 &p) {
  EXPECT_FLOAT_EQ(v.x, p.x);
  EXPECT_FLOAT_EQ(v.y, p.y);
  EXPECT_FLOAT_EQ(v.z, p.z);
}

class TrailRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrameCount();
    GameSrand(7);
    const TrailDescriptor d = VehicleTrail(Vec3(0, 0.6f, 0), Vec3(1, 0, 0));
    trail.SetOwner(2);
    trail.SetColour(0x20, 0x40, 0xC0, 0x80);
    ASSERT_EQ(trail.Init(d), 1);
  }
  void TearDown() override {
    trail.Destroy();
    pools.Clear();
  }

  // `n` steps driving along +x, drawn as the client world does.
  void Drive(int n, u8 emit = 1) {
    for (int s = 0; s < n; ++s) {
      IncrementFrameCount();
      x += 0.25f;
      trail.Update(&pools, {x, 0.6f, 0}, {1, 0, 0}, emit);
      ASSERT_EQ(trail.Render(&batches), 1);
      CtrailSegment *w = nullptr;
      while (trail.PopSegment(&w)) pools.FreeSegment(w);
    }
  }

  f32 x = 0;
  CtextureManager textures;
  CprimitiveBatches batches{&textures};
  CnodePools pools;
  Ctrail trail;
};

}  // namespace

TEST_F(TrailRenderTest, EachLinkIsAGlowingQuadWithItsTopLineInTheTrailColour) {
  Drive(1);
  const i32 quadId = trail.GetQuadGroup(), lineId = trail.GetLineGroup(), spriteId = trail.GetSpriteGroup();
  ASSERT_NE(quadId, -1);
  ASSERT_NE(lineId, -1);
  ASSERT_NE(spriteId, -1);
  EXPECT_STREQ(batches.GetSpriteTextureName(spriteId), "Smog.png");

  for (int frames : {20, 30}) {
    Drive(frames);
    // The same groups every frame, refilled rather than added to.
    EXPECT_EQ(trail.GetQuadGroup(), quadId);
    EXPECT_EQ(trail.GetLineGroup(), lineId);
    const u32 links = trail.GetPointCount() - 1;
    const std::vector<const QuadRecord *> quads = Quads(batches, quadId, 1);
    const std::vector<const LineRecord *> lines = Lines(batches, lineId);
    ASSERT_EQ(quads.size(), links);
    ASSERT_EQ(lines.size(), links);
    EXPECT_TRUE(Quads(batches, quadId, 0).empty());  // all additive
    for (u32 i = 0; i < links; ++i) {
      const Vec3 a = trail.GetPoint(i).position, b = trail.GetPoint(i + 1).position;
      const Vec3 up(0, 0.75f, 0);
      ExpectAt(quads[i]->corner[0], a);
      ExpectAt(quads[i]->corner[1], b);
      ExpectAt(quads[i]->corner[2], a + up);
      ExpectAt(quads[i]->corner[3], b + up);
      ExpectAt(lines[i]->end[0], a + up);
      ExpectAt(lines[i]->end[1], b + up);
      EXPECT_EQ(quads[i]->corner[3].diffuse, 0x802040C0u);
      EXPECT_EQ(lines[i]->end[1].diffuse, 0x802040C0u);
    }
  }
}

TEST_F(TrailRenderTest, SmogIsDrawnAroundTheHeadAndGoesBackToItsPoolWhenOld) {
  Drive(1);
  const i32 spriteId = trail.GetSpriteGroup();
  std::vector<const SpriteRecord *> sprites = Sprites(batches, spriteId);
  ASSERT_EQ(sprites.size(), 20u);
  const Vec3 head = trail.GetPoint(0).position;
  for (const SpriteRecord *s : sprites) {
    // Born this step: no drift yet, full alpha, the trail's colour.
    EXPECT_EQ(s->vertex.diffuse, 0xFF2040C0u);
    const f32 distance = Vec3Length(Vec3(s->vertex.x, s->vertex.y, s->vertex.z) - head);
    EXPECT_LE(distance, 0.45f + 1e-5f);
  }
  std::vector<CsmogParticle *> first;
  for (u32 i = 0; i < trail.GetParticleSlotCount(); ++i) first.push_back(trail.GetParticle(i));

  // Without emission nothing is refilled: after the longest lifetime (0.1875 s,
  // under 12 steps) every particle is gone and back in pool B.
  Drive(12, 0);
  EXPECT_TRUE(Sprites(batches, spriteId).empty());
  for (u32 i = 0; i < trail.GetParticleSlotCount(); ++i) EXPECT_EQ(trail.GetParticle(i), nullptr);
  for (CsmogParticle *p : first) EXPECT_EQ(p->birthTick, kNodeFree);
  // Emission refills the slots from the same nodes.
  Drive(1);
  for (u32 i = 0; i < trail.GetParticleSlotCount(); ++i) {
    EXPECT_NE(std::find(first.begin(), first.end(), trail.GetParticle(i)), first.end());
  }
}

TEST_F(TrailRenderTest, DeactivateHidesTheChainAndDestroyGivesTheGroupsBack) {
  Drive(30);
  const i32 quadId = trail.GetQuadGroup(), lineId = trail.GetLineGroup(), spriteId = trail.GetSpriteGroup();
  ASSERT_FALSE(Quads(batches, quadId, 1).empty());
  ASSERT_FALSE(Sprites(batches, spriteId).empty());
  CsmogParticle *kept = trail.GetParticle(0);
  ASSERT_NE(kept, nullptr);

  ASSERT_EQ(trail.Deactivate(), 1);
  EXPECT_TRUE(Quads(batches, quadId, 1).empty());
  EXPECT_TRUE(Lines(batches, lineId).empty());
  EXPECT_TRUE(Sprites(batches, spriteId).empty());
  // A trail that is not drawn keeps its particles until it is drawn again.
  for (int s = 0; s < 30; ++s) {
    IncrementFrameCount();
    EXPECT_EQ(trail.Render(&batches), 1);
  }
  EXPECT_TRUE(Quads(batches, quadId, 1).empty());
  EXPECT_EQ(trail.GetParticle(0), kept);
  EXPECT_NE(kept->birthTick, kNodeFree);

  // Back to life: the same groups again.
  trail.Reset({5, 0.6f, 5}, {0, 0, 1});
  ASSERT_EQ(trail.Render(&batches), 1);
  EXPECT_EQ(trail.GetQuadGroup(), quadId);
  EXPECT_EQ(Quads(batches, quadId, 1).size(), 1u);

  trail.Destroy();
  EXPECT_EQ(batches.GetQuadGroup(quadId), nullptr);
  EXPECT_EQ(batches.GetLineGroup(lineId), nullptr);
  EXPECT_EQ(batches.GetSpriteGroup(spriteId), nullptr);
  EXPECT_EQ(trail.GetQuadGroup(), -1);
  EXPECT_EQ(kept->birthTick, kNodeFree);
  // Twice is harmless, and does not reach for groups now used by others.
  i32 other = -1;
  ASSERT_EQ(batches.CreateQuadGroup(&other), 1u);
  EXPECT_EQ(other, quadId);
  trail.Destroy();
  EXPECT_NE(batches.GetQuadGroup(other), nullptr);
  EXPECT_EQ(trail.Render(&batches), 1);  // nothing left to draw
}

TEST_F(TrailRenderTest, HitsAndDeathsBurstTheLiveChainIntoShards) {
  Drive(40, 0);
  const u32 links = trail.GetPointCount() - 1;
  const Vec3 mid = (trail.GetPoint(1).position + trail.GetPoint(2).position) * 0.5f;
  const f32 onChain[4] = {mid.x, mid.y, mid.z + 0.4f, 0.5f};

  // The server world tests without shattering.
  EXPECT_TRUE(trail.HitTest(&pools, onChain, {0, 0, -1}, 20, 0));
  EXPECT_EQ(ShardCount(pools), 0u);
  // A link struck in the client world breaks into nine pieces, in the
  // trail's colour at full strength, flying along the heading.
  EXPECT_TRUE(trail.HitTest(&pools, onChain, {0, 0, -1}, 20, 1));
  ASSERT_EQ(ShardCount(pools), 9u);
  for (CpoolNode *n = pools.FirstActiveShard(); n; n = n->next) {
    const Cshard *s = static_cast<const Cshard *>(n);
    EXPECT_FLOAT_EQ(s->colour[2], 0xC0 / 255.0f);
    EXPECT_GE(s->lifetime, 2.5f);
    EXPECT_LE(s->lifetime, 3.5f);
    EXPECT_LT(s->velocity.z, 0.0f);
  }
  EXPECT_EQ(pools.GetLiveWallCount(), 0u);  // the lent wall went back

  // The owner dies: every link bursts into sixteen pieces, once.
  ASSERT_EQ(trail.ShatterChain(&pools, {1, 0, 0}), 1);
  EXPECT_EQ(ShardCount(pools), 9u + 16u * links);
  EXPECT_EQ(pools.GetLiveWallCount(), 0u);
  trail.Deactivate();
  EXPECT_EQ(trail.ShatterChain(&pools, {1, 0, 0}), 1);
  EXPECT_EQ(ShardCount(pools), 9u + 16u * links);
}
