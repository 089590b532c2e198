// Smog particles: where around its path a particle is drawn, how it weaves,
// drifts and fades, and when it ends.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/graphics/PrimitiveBatches.h"
#include "Engine/graphics/TextureManager.h"
#include "Engine/util/Timer.h"
#include "Game/world/NodePools.h"
#include "Game/world/Smog.h"
#include "Platform/random.h"

namespace {

class SmogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrameCount();
    for (int i = 0; i < 100; ++i) IncrementFrameCount();
    ASSERT_EQ(batches.CreateSpriteGroup("Smog.png", &group), 1u);
    ASSERT_EQ(pools.AllocSmog(&particle), 1u);
    // Drifting along +x: side (0, 0, 1), up = d x side = (0, -1, 0).
    ASSERT_EQ(particle->Init({10, 0.6f, 0}, {1, 0, 0}, 0.5f, 2.0f, 0.4f), 1);
  }

  // The one sprite drawn by an update at `age` ticks, or false when none.
  bool DrawAt(u32 age, GfxVertexColor *out) {
    batches.ClearSpriteGroup(group);
    if (!particle->Update(particle->birthTick + age, 0x123456, &batches, group)) {
      EXPECT_EQ(batches.GetSpriteGroup(group)->head, nullptr);
      return false;
    }
    const SpriteRecord *r = batches.GetSpriteGroup(group)->head;
    EXPECT_NE(r, nullptr);
    if (!r) return false;
    EXPECT_EQ(r->next, nullptr);
    *out = r->vertex;
    return true;
  }

  CtextureManager textures;
  CprimitiveBatches batches{&textures};
  CnodePools pools;
  CsmogParticle *particle = nullptr;
  i32 group = -1;
};

}  // namespace

TEST_F(SmogTest, InitSetsTheFrameAndARandomWeave) {
  EXPECT_EQ(particle->birthTick, 100u);
  EXPECT_EQ(particle->side, Vec3(0, 0, 1));
  EXPECT_EQ(particle->up, Vec3(0, -1, 0));
  EXPECT_GE(particle->weave, -0.9f);
  EXPECT_LE(particle->weave, 0.9f);
  EXPECT_GE(particle->weaveStep, -0.2f);
  EXPECT_LE(particle->weaveStep, 0.2f);
}

// The sprite sits `radius` from the path: on the side at weave 0, on the up
// axis at |weave| 1 (below the path when weave and step agree in sign),
// between the two elsewhere. The weave then moves on and turns at +-1.
TEST_F(SmogTest, TheSpriteCirclesThePathAndTheWeaveTurnsAtItsEnds) {
  const f32 h = 0.4f * 0.70710678f;  // radius x 1/sqrt(2)
  struct Case {
    f32 weave, step;
    Vec3 offset;
    f32 weaveAfter, stepAfter;
  } cases[] = {
      {0.0f, 0.1f, {0, 0, 0.4f}, 0.1f, 0.1f},
      {1.0f, 0.1f, {0, 0.4f, 0}, 0.9f, -0.1f},
      {1.0f, -0.1f, {0, -0.4f, 0}, 0.9f, -0.1f},
      {-0.5f, -0.1f, {0, h, -h}, -0.6f, -0.1f},
      {-0.5f, 0.1f, {0, -h, -h}, -0.4f, 0.1f},
      {0.95f, 0.1f, {0, 0.4f * 0.95f / std::sqrt(0.95f * 0.95f + 0.05f * 0.05f), 0.4f * 0.05f / std::sqrt(0.95f * 0.95f + 0.05f * 0.05f)}, 0.95f, -0.1f},
      {-0.95f, -0.1f, {0, 0.4f * 0.95f / std::sqrt(0.95f * 0.95f + 0.05f * 0.05f), -0.4f * 0.05f / std::sqrt(0.95f * 0.95f + 0.05f * 0.05f)}, -0.95f, 0.1f},
  };
  for (const Case &c : cases) {
    particle->position = Vec3(10, 0.6f, 0);
    particle->weave = c.weave;
    particle->weaveStep = c.step;
    GfxVertexColor v{};
    ASSERT_TRUE(DrawAt(0, &v));  // age 0: no drift
    EXPECT_NEAR(v.x, 10.0f, 1e-5f) << c.weave << " " << c.step;
    EXPECT_NEAR(v.y, 0.6f + c.offset.y, 1e-5f) << c.weave << " " << c.step;
    EXPECT_NEAR(v.z, c.offset.z, 1e-5f) << c.weave << " " << c.step;
    EXPECT_NEAR(particle->weave, c.weaveAfter, 1e-5f) << c.weave << " " << c.step;
    EXPECT_FLOAT_EQ(particle->weaveStep, c.stepAfter) << c.weave << " " << c.step;
  }
}

// Each step the path moves on by speed x age, so the drift quickens; alpha
// falls by 255 a second and stays transparent past a second.
TEST_F(SmogTest, ItDriftsFasterAndFadesWithAge) {
  particle->weave = 0.0f;
  particle->weaveStep = 0.0f;
  struct Case {
    u32 age;
    f32 x;  // path centre after the step
    u32 alpha;
  } cases[] = {{30, 10.25f, 127}, {60, 10.75f, 0}, {90, 11.5f, 0}};
  for (const Case &c : cases) {
    GfxVertexColor v{};
    ASSERT_TRUE(DrawAt(c.age, &v)) << c.age;
    EXPECT_NEAR(particle->position.x, c.x, 1e-5f) << c.age;
    EXPECT_NEAR(v.x, c.x, 1e-5f) << c.age;
    EXPECT_EQ(v.diffuse, c.alpha << 24 | 0x123456u) << c.age;
  }
}

TEST_F(SmogTest, AParticleAsOldAsItsLifetimeIsStillDrawnAndEndsAfter) {
  particle->lifetime = 0.25f;  // 15 steps exactly
  GfxVertexColor v{};
  EXPECT_TRUE(DrawAt(15, &v));
  const Vec3 at = particle->position;
  EXPECT_FALSE(DrawAt(16, &v));
  EXPECT_EQ(particle->position, at);  // nothing changes on the way out
  // A lifetime that is not a number ends it rather than keeping it for ever.
  particle->lifetime = std::nanf("");
  EXPECT_FALSE(DrawAt(0, &v));
}
