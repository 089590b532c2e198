// Broken walls: how a wall is cut into shards and thrown, and how the shards
// fly, turn, are drawn and go back to their pool.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/graphics/PrimitiveBatches.h"
#include "Engine/graphics/TextureManager.h"
#include "Engine/util/Timer.h"
#include "Game/world/NodePools.h"
#include "Game/world/Shards.h"
#include "Platform/random.h"

namespace {

// Shards oldest first (the active list holds the newest at its front), so
// they come in the order they were made.
std::vector<Cshard *> Shards(const CnodePools &pools) {
  std::vector<Cshard *> out;
  for (CpoolNode *n = pools.FirstActiveShard(); n; n = n->next) out.insert(out.begin(), static_cast<Cshard *>(n));
  return out;
}

bool Finite(const Vec3 &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class ShardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrameCount();
    for (int i = 0; i < 600; ++i) IncrementFrameCount();
  }

  // A wall 4 long and 1 high standing on x = 0 from z = -2 to z = 2, born
  // now with a lifetime of 10 s, in the colour `rgba`.
  CtrailSegment *Wall(f32 length = 4.0f) {
    CtrailSegment *wall = nullptr;
    EXPECT_EQ(pools.AllocSegment(&wall, 1), 1u);
    wall->corners[0] = Vec3(0, 0, -length / 2);
    wall->corners[1] = Vec3(0, 0, length / 2);
    wall->corners[2] = Vec3(0, 1, -length / 2);
    wall->corners[3] = Vec3(0, 1, length / 2);
    const f32 rgba[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    for (int k = 0; k < 4; ++k) wall->colour[k] = rgba[k];
    wall->SetLife(GetFrameCount(), 10, 30.0f);
    return wall;
  }

  // The shards tile the wall: every piece lies in its plane and inside it,
  // and the pieces' areas add up to the wall's.
  void ExpectTilesTheWall(const std::vector<Cshard *> &shards) {
    f32 area = 0.0f;
    for (const Cshard *s : shards) {
      Vec3 p[4];
      for (int k = 0; k < 4; ++k) {
        p[k] = s->centre + s->corners[k];
        EXPECT_NEAR(p[k].x, 0.0f, 1e-5f);
        EXPECT_GE(p[k].z, -2.0f - 1e-5f);
        EXPECT_LE(p[k].z, 2.0f + 1e-5f);
        EXPECT_GE(p[k].y, -1e-5f);
        EXPECT_LE(p[k].y, 1.0f + 1e-5f);
      }
      // Shoelace in the wall plane (z, y), round the edge order 0, 1, 3, 2.
      const int ring[4] = {0, 1, 3, 2};
      f32 twice = 0.0f;
      for (int k = 0; k < 4; ++k) {
        const Vec3 &a = p[ring[k]], &b = p[ring[(k + 1) % 4]];
        twice += a.z * b.y - b.z * a.y;
      }
      area += std::fabs(twice) * 0.5f;
    }
    EXPECT_NEAR(area, 4.0f, 1e-4f);
  }

  CtextureManager textures;
  CprimitiveBatches batches{&textures};
  CnodePools pools;
};

}  // namespace

TEST_F(ShardsTest, AnImpactCutsTheWallIntoNinePiecesThrownAlongTheBlow) {
  GameSrand(11);
  CtrailSegment *wall = Wall();
  const Vec3 direction = Vec3Normalize({1, 0, 0.5f});
  ASSERT_EQ(wall->ShatterOnImpact(direction, 30.0f), 1);
  const std::vector<Cshard *> shards = Shards(pools);
  ASSERT_EQ(shards.size(), 9u);
  ExpectTilesTheWall(shards);
  for (u32 i = 0; i < shards.size(); ++i) {
    const Cshard *s = shards[i];
    EXPECT_GE(s->lifetime, 2.5f);
    EXPECT_LE(s->lifetime, 3.5f);
    EXPECT_NEAR(Vec3Length(s->spinAxis), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(s->colour[1], 0.5f);  // a young wall keeps its colour
    // Speed r x (d . direction) x 30, r in [1.5, 2], d the flight direction.
    const Vec3 &v = s->velocity;
    const f32 speed = Vec3Length(v);
    const f32 along = i == 8 ? speed : Vec3Dot(v, direction);
    EXPECT_GE(speed * speed / (along * 30.0f), 1.5f - 1e-4f) << i;
    EXPECT_LE(speed * speed / (along * 30.0f), 2.0f + 1e-4f) << i;
    // They slow down and sink.
    EXPECT_LE(s->acceleration.x * v.x, 0.0f);
    EXPECT_LE(s->acceleration.y, 0.0f);
    EXPECT_LE(s->acceleration.z * v.z, 0.0f);
  }
  // The centre piece, made last, goes straight along the blow.
  const Vec3 centreFlight = Vec3Normalize(shards[8]->velocity);
  EXPECT_NEAR(Vec3Dot(centreFlight, direction), 1.0f, 1e-5f);
  // The wall itself is not given back here.
  EXPECT_EQ(wall->alive, 1);
  EXPECT_EQ(pools.GetLiveWallCount(), 1u);
}

// The launch lean is turned from the wall's normal onto the blow: struck at
// an angle, every piece flies as it would head-on, turned by that angle.
// Struck from the other side, everything is mirrored through the wall.
TEST_F(ShardsTest, AnObliqueOrBackhandBlowTurnsOrMirrorsTheFlight) {
  struct Flight {
    Vec3 centre, velocity;
  };
  auto burst = [&](const Vec3 &direction) {
    GameSrand(5);
    CtrailSegment *wall = Wall();
    EXPECT_EQ(wall->ShatterOnImpact(direction, 20.0f), 1);
    std::vector<Flight> copy;
    for (Cshard *s : Shards(pools)) {
      copy.push_back({s->centre, s->velocity});
      pools.FreePiece(s);
    }
    pools.FreeSegment(wall);
    return copy;
  };
  const std::vector<Flight> headOn = burst({1, 0, 0});
  const f32 a = 0.5f;
  const std::vector<Flight> oblique = burst({std::cos(a), 0, std::sin(a)});
  const std::vector<Flight> backhand = burst({-1, 0, 0});
  ASSERT_EQ(headOn.size(), 9u);
  ASSERT_EQ(oblique.size(), 9u);
  ASSERT_EQ(backhand.size(), 9u);
  for (u32 i = 0; i < 9; ++i) {
    const Vec3 &v = headOn[i].velocity;
    EXPECT_NEAR(oblique[i].velocity.x, v.x * std::cos(a) - v.z * std::sin(a), 1e-3f) << i;
    EXPECT_NEAR(oblique[i].velocity.y, v.y, 1e-3f) << i;
    EXPECT_NEAR(oblique[i].velocity.z, v.x * std::sin(a) + v.z * std::cos(a), 1e-3f) << i;
    EXPECT_EQ(backhand[i].centre, headOn[i].centre) << i;
    EXPECT_NEAR(backhand[i].velocity.x, -v.x, 1e-4f) << i;
    EXPECT_NEAR(backhand[i].velocity.y, v.y, 1e-4f) << i;
    EXPECT_NEAR(backhand[i].velocity.z, v.z, 1e-4f) << i;
  }
}

TEST_F(ShardsTest, ABlastCutsSixteenSmallerPiecesThatFall) {
  GameSrand(3);
  CtrailSegment *wall = Wall();
  const Vec3 direction(1, 0, 0);
  ASSERT_EQ(wall->ShatterInBlast(direction), 1);
  const std::vector<Cshard *> shards = Shards(pools);
  ASSERT_EQ(shards.size(), 16u);
  ExpectTilesTheWall(shards);
  // Four corner pieces, eight edge pieces, four centre pieces.
  const f32 longest[16] = {2, 2, 2, 2, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1, 1, 1, 1};
  for (u32 i = 0; i < 16; ++i) {
    const Cshard *s = shards[i];
    EXPECT_GE(s->lifetime, 0.5f) << i;
    EXPECT_LE(s->lifetime, longest[i]) << i;
    const Vec3 &v = s->velocity;
    const f32 speed = Vec3Length(v);
    ASSERT_GT(speed, 0.0f) << i;
    // Speed r x (d . direction) with r in [1.5, 2] and no speed of the blast.
    const f32 r = speed * speed / Vec3Dot(v, direction);
    EXPECT_GE(r, 1.5f - 1e-4f) << i;
    EXPECT_LE(r, 2.0f + 1e-4f) << i;
    // Gravity of 7.5 to 12.5 plus a drag of 5 to 15 % of the velocity.
    const f32 dragX = -s->acceleration.x / v.x;
    EXPECT_GE(dragX, 0.05f - 1e-4f) << i;
    EXPECT_LE(dragX, 0.15f + 1e-4f) << i;
    const f32 gravity = -s->acceleration.y;
    EXPECT_GE(gravity, 7.5f - 0.15f * std::fabs(v.y) - 1e-4f) << i;
    EXPECT_LE(gravity, 12.5f + 0.15f * std::fabs(v.y) + 1e-4f) << i;
  }
}

// How bright the pieces are follows how far the wall has aged; a wall with
// no lifetime left (or none at all) gives black pieces, never undefined ones.
TEST_F(ShardsTest, APieceIsAsBrightAsItsWallHasLeft) {
  struct Case {
    u32 age;
    i32 lifetime;
    f32 fade;
  } cases[] = {{0, 10, 1.0f}, {300, 10, 0.5f}, {59, 1, 1.0f / 60.0f}, {60, 1, 0.0f}, {900, 10, 0.0f}, {0, 0, 0.0f}};
  for (const Case &c : cases) {
    CtrailSegment *wall = Wall();
    wall->SetLife(GetFrameCount() - c.age, c.lifetime, 30.0f);
    ASSERT_EQ(wall->ShatterInBlast({1, 0, 0}), 1);
    for (Cshard *s : Shards(pools)) {
      EXPECT_NEAR(s->colour[0], 1.0f * c.fade, 1e-6f) << c.age << " " << c.lifetime;
      EXPECT_NEAR(s->colour[2], 0.25f * c.fade, 1e-6f) << c.age << " " << c.lifetime;
      pools.FreePiece(s);
    }
    pools.FreeSegment(wall);
  }
}

// Struck at a standstill the pieces have no velocity: they neither move nor
// turn, and vanish when their time is up.
TEST_F(ShardsTest, AWallStruckAtAStandstillFallsApartInPlace) {
  CtrailSegment *wall = Wall();
  ASSERT_EQ(wall->ShatterOnImpact({1, 0, 0}, 0.0f), 1);
  std::vector<Vec3> centres;
  f32 longest = 0.0f;
  for (Cshard *s : Shards(pools)) {
    EXPECT_EQ(s->velocity, Vec3());
    EXPECT_EQ(s->acceleration, Vec3());
    centres.push_back(s->centre);
    longest = std::max(longest, s->lifetime);
  }
  for (int step = 0; step < 100; ++step) {
    IncrementFrameCount();
    ASSERT_EQ(pools.UpdateShards(&batches), 1u);
  }
  std::vector<Cshard *> shards = Shards(pools);
  ASSERT_EQ(shards.size(), 9u);
  for (u32 i = 0; i < 9; ++i) {
    EXPECT_EQ(shards[i]->centre, centres[i]);
    EXPECT_EQ(shards[i]->angle, 0.0f);
  }
  for (u32 step = 100; step < static_cast<u32>(longest * 60.0f) + 1; ++step) {
    IncrementFrameCount();
    ASSERT_EQ(pools.UpdateShards(&batches), 1u);
  }
  EXPECT_TRUE(Shards(pools).empty());
  EXPECT_EQ(batches.GetQuadGroup(pools.GetShardQuadGroup())->head[1], nullptr);
}

// A wall cut while its vehicle stood still has no length: its pieces have no
// size, yet every value stays a number and they still fly along the blow.
TEST_F(ShardsTest, AWallOfNoLengthBreaksWithoutNonsense) {
  CtrailSegment *wall = Wall(0.0f);
  ASSERT_EQ(wall->ShatterOnImpact({0, 0, 1}, 25.0f), 1);
  ASSERT_EQ(wall->ShatterInBlast({0, 0, 1}), 1);
  for (int step = 0; step < 10; ++step) {
    IncrementFrameCount();
    ASSERT_EQ(pools.UpdateShards(&batches), 1u);
  }
  const std::vector<Cshard *> shards = Shards(pools);
  ASSERT_EQ(shards.size(), 25u);
  for (const Cshard *s : shards) {
    EXPECT_TRUE(Finite(s->centre) && Finite(s->velocity) && Finite(s->spinAxis) && std::isfinite(s->angle));
    EXPECT_GT(s->velocity.z, 0.0f);
  }
  for (const QuadRecord *q = batches.GetQuadGroup(pools.GetShardQuadGroup())->head[1]; q; q = q->next) {
    for (const GfxVertexColor &v : q->corner) EXPECT_TRUE(Finite(Vec3(v.x, v.y, v.z)));
  }
}

TEST_F(ShardsTest, EachStepAShardRollsOnMovesAndIsDrawnAsOneAdditiveQuad) {
  Cshard *shard = nullptr;
  ASSERT_EQ(pools.AllocPiece(&shard), 1u);
  const Vec3 corners[4] = {{-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}};  // radius 1
  const f32 colour[4] = {1.2f, 0.5f, 0.7f, -0.1f};
  ASSERT_EQ(shard->Init({5, 2, 5}, {0, 3, 0}, corners, {6, 0, 0}, {-60, 0, 0}, 0.5f, colour), 1);
  EXPECT_EQ(shard->spinAxis, Vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(shard->radius, 1.0f);
  const u32 born = GetFrameCount();

  IncrementFrameCount();
  ASSERT_EQ(pools.UpdateShards(&batches), 1u);
  const i32 group = pools.GetShardQuadGroup();
  ASSERT_NE(group, -1);
  // The move uses the velocity from before this step's acceleration.
  EXPECT_FLOAT_EQ(shard->centre.x, 5.1f);
  EXPECT_FLOAT_EQ(shard->velocity.x, 5.0f);
  EXPECT_FLOAT_EQ(shard->angle, 0.1f);  // |v| / radius x dt
  const QuadRecord *q = batches.GetQuadGroup(group)->head[1];
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->next, nullptr);
  EXPECT_EQ(batches.GetQuadGroup(group)->head[0], nullptr);
  // Corners handed over fourth to first, turned about the axis, around the centre.
  const Mat4 turn = MatrixRotationY(0.1f);
  for (int k = 0; k < 4; ++k) {
    const Vec3 expected = Vec3TransformNormal(corners[3 - k], turn) + shard->centre;
    EXPECT_NEAR(q->corner[k].x, expected.x, 1e-5f) << k;
    EXPECT_NEAR(q->corner[k].y, expected.y, 1e-5f) << k;
    EXPECT_NEAR(q->corner[k].z, expected.z, 1e-5f) << k;
  }
  // A = -0.1 -> 0, R = 1.2 -> 255, G = 0.5 -> 128, B = 0.7 -> 178.
  EXPECT_EQ(q->corner[0].diffuse, 0x00FF80B2u);

  // Refilled each step, the same group kept; at an age of exactly its
  // lifetime the shard is gone and not drawn, back in pool C.
  for (u32 now = GetFrameCount(); now < born + 29; now = GetFrameCount()) {
    IncrementFrameCount();
    ASSERT_EQ(pools.UpdateShards(&batches), 1u);
    ASSERT_NE(batches.GetQuadGroup(group)->head[1], nullptr);
    EXPECT_EQ(batches.GetQuadGroup(group)->head[1]->next, nullptr);
  }
  IncrementFrameCount();
  ASSERT_EQ(pools.UpdateShards(&batches), 1u);
  EXPECT_EQ(pools.GetShardQuadGroup(), group);
  EXPECT_EQ(batches.GetQuadGroup(group)->head[1], nullptr);
  EXPECT_EQ(shard->birthTick, kNodeFree);
  Cshard *again = nullptr;
  ASSERT_EQ(pools.AllocPiece(&again), 1u);
  EXPECT_EQ(again, shard);

  // The end of a game gives the group back; the next step makes a new one.
  EXPECT_EQ(pools.ReleaseResource(), 1u);
  EXPECT_EQ(pools.GetShardQuadGroup(), -1);
  EXPECT_EQ(batches.GetQuadGroup(group), nullptr);
  EXPECT_EQ(pools.ReleaseResource(), 1u);
  ASSERT_EQ(pools.UpdateShards(&batches), 1u);
  EXPECT_NE(batches.GetQuadGroup(pools.GetShardQuadGroup()), nullptr);
}
