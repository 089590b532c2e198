// Quad, line and sprite groups on the headless device: ids, pooling, how the
// draws are split and what the device looks like afterwards.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/graphics/PrimitiveBatches.h"
#include "Engine/graphics/TextureManager.h"
#include "Platform/gfx/headless_adapter.h"
#include "unit/support/content_fixture.h"

namespace {

// Each test gets its own 64x64 headless device and a texture manager bound to it. Members are
// built in declaration order, so `textures` exists before `batches` takes its address, and `dir`
// is destroyed last, after everything that may have read from it.
class BatchesTest : public ::testing::Test {
 protected:
  // The device has to exist before the texture manager and the batches are pointed at it.
  // `CreateDeviceObjects` returning 1 is the success value that every later draw needs.
  void SetUp() override {
    GfxPresentParams pp;
    pp.width = 64;
    pp.height = 64;
    device = adapter.CreateDevice(pp);
    textures.SetDevice(device.get());
    ASSERT_EQ(batches.CreateDeviceObjects(device.get()), 1u);
  }

  // The vertices a logged draw read, in order.
  static std::vector<GfxVertexColor> Vertices(const GfxDrawRecord &r) {
    // The log keeps raw bytes. They are copied into typed vertices, on the assumption that the
    // buffer holds exactly `VertexCount()` of them.
    std::vector<GfxVertexColor> v(r.VertexCount());
    std::memcpy(v.data(), r.vertices.data(), r.vertices.size());
    return v;
  }

  // Quad i covers x from i to i+1 and y from 0 to 1, with corners (i,0), (i,1), (i+1,1), (i+1,0)
  // and colour 0xFF00FF00 + i. This lets a test tell from a vertex which quad it came from.
  // `additive` picks the pass, 0 or 1, and is also the index into the group's `head`.
  static void AddQuads(CprimitiveBatches &b, i32 id, int n, u8 additive) {
    for (int i = 0; i < n; ++i) {
      const f32 x = f32(i);
      // An ASSERT failing in a void helper returns only from the helper. The calling test carries
      // on and reports the failure.
      ASSERT_EQ(b.AddQuad(id, Vec3(x, 0, 0), Vec3(x, 1, 0), Vec3(x + 1, 1, 0), Vec3(x + 1, 0, 0), 0xFF00FF00u + i,
                          additive), 1u);
    }
  }

  // `WritePng` writes into this directory and `Path` reads from it when textures are loaded.
  fixture::ScratchDir dir{"brind_batches_test"};
  HeadlessAdapter adapter;
  std::unique_ptr<GfxDevice> device;
  CtextureManager textures;
  CprimitiveBatches batches{&textures};
};

}  // namespace

// Three groups get ids 0, 1 and 2. Deleting 1 frees that slot, so the next group reuses 1 and the
// one after takes 3.
TEST_F(BatchesTest, GroupIdsReuseTheLowestFreeSlotAndBadIdsChangeNothing) {
  i32 ids[3];
  for (i32 &id : ids) ASSERT_EQ(batches.CreateQuadGroup(&id), 1u);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[2], 2);
  ASSERT_EQ(batches.DeleteQuadGroup(1), 1u);
  i32 id = -1;
  ASSERT_EQ(batches.CreateQuadGroup(&id), 1u);
  EXPECT_EQ(id, 1);
  ASSERT_EQ(batches.CreateQuadGroup(&id), 1u);
  EXPECT_EQ(id, 3);

  i32 line = -1, sprite = -1;
  ASSERT_EQ(batches.CreateLineGroup(&line), 1u);
  ASSERT_EQ(batches.CreateSpriteGroup("Smog.png", &sprite), 1u);
  EXPECT_STREQ(batches.GetSpriteTextureName(sprite), "Smog.png");
  // A sprite group whose texture name is 64 characters long is refused.
  EXPECT_EQ(batches.CreateSpriteGroup(std::string(64, 's').c_str(), &id), 0u);
  ASSERT_EQ(batches.DeleteLineGroup(line), 1u);
  ASSERT_EQ(batches.DeleteSpriteGroup(sprite), 1u);

  const Vec3 p(0, 0, 0);
  // The bad ids are two negatives, 4 (one past the highest id, 3, created above) and a large
  // value.
  for (i32 bad : {-1, -100, 4, 1 << 30}) {
    EXPECT_EQ(batches.AddQuad(bad, p, p, p, p, 0, 0), 0u) << bad;
    EXPECT_EQ(batches.ClearQuadGroup(bad), 0u) << bad;
    EXPECT_EQ(batches.DeleteQuadGroup(bad), 0u) << bad;
    EXPECT_EQ(batches.GetQuadGroup(bad), nullptr) << bad;
  }
  // Deleted groups of each kind.
  EXPECT_EQ(batches.AddLine(line, p, p, 0), 0u);
  EXPECT_EQ(batches.ClearLineGroup(line), 0u);
  EXPECT_EQ(batches.AddSprite(sprite, p, 0), 0u);
  EXPECT_EQ(batches.DeleteSpriteGroup(sprite), 0u);
  // Nothing was ever added to the line or sprite groups, so deleting them left nothing in either
  // pool.
  EXPECT_EQ(batches.GetPooledLines() + batches.GetPooledSprites(), 0u);
}

// Six blended and four additive quads fill both passes. Clearing moves all 10 records to the pool.
// Adding 7 takes 7 of them back out, leaving 3.
TEST_F(BatchesTest, ClearedRecordsAreReusedFromThePool) {
  i32 id = -1;
  ASSERT_EQ(batches.CreateQuadGroup(&id), 1u);
  AddQuads(batches, id, 6, 0);
  AddQuads(batches, id, 4, 1);
  const QuadRecord *first = batches.GetQuadGroup(id)->head[0];
  ASSERT_EQ(batches.ClearQuadGroup(id), 1u);
  EXPECT_EQ(batches.GetQuadGroup(id)->head[0], nullptr);
  EXPECT_EQ(batches.GetQuadGroup(id)->head[1], nullptr);
  EXPECT_EQ(batches.GetPooledQuads(), 10u);
  AddQuads(batches, id, 7, 1);
  EXPECT_EQ(batches.GetPooledQuads(), 3u);
  // The quads keep their corners and colour as given.
  const QuadRecord *r = batches.GetQuadGroup(id)->head[1];
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->corner[2].x, 1.0f);
  EXPECT_EQ(r->corner[2].y, 1.0f);
  EXPECT_EQ(r->corner[3].diffuse, 0xFF00FF00u);
  bool reused = false;
  // The record that headed pass 0 before the clear turns up in pass 1's list, so pooled records
  // move between passes.
  for (; r; r = r->next) reused = reused || r == first;
  EXPECT_TRUE(reused);
}

// Pass 0 holds 150 + 250 = 400 quads. The first quad takes 4 vertices and each later one takes 2
// join vertices plus 4. That makes 250 quads come to 4 + 249*6 = 1498 vertices, and a further quad
// would need 1504. The remaining 150 come to 2 + 4 + 149*6 = 900. Each strip of n vertices gives n
// - 2 triangles.
TEST_F(BatchesTest, QuadsAreDrawnAsJoinedStripsOfAtMost1500Vertices) {
  i32 a = -1, b = -1;
  ASSERT_EQ(batches.CreateQuadGroup(&a), 1u);
  ASSERT_EQ(batches.CreateQuadGroup(&b), 1u);
  AddQuads(batches, a, 150, 0);
  AddQuads(batches, b, 250, 0);
  AddQuads(batches, b, 2, 1);  // another pass
  device->SetDrawLogging(true);
  EXPECT_EQ(batches.DrawQuads(0), (1498u - 2) + (900u - 2));
  const auto &log = device->GetDrawLog();
  ASSERT_EQ(log.size(), 2u);
  // The first call ends after the 250th quad, with 1,498 vertices waiting.
  EXPECT_EQ(log[0].primitive, GfxPrimitive::TriangleStrip);
  EXPECT_EQ(log[0].VertexCount(), 1498u);
  EXPECT_EQ(log[1].VertexCount(), 900u);

  const std::vector<GfxVertexColor> v = Vertices(log[0]);
  // Quad 0: corners 1, 3, 0, 2; then the join (quad 0's corner 2, quad 1's corner 1).
  const f32 expectX[] = {0, 1, 0, 1, 1, 1, 1, 2, 1, 2};
  const f32 expectY[] = {1, 0, 0, 1, 1, 1, 1, 0, 0, 1};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(v[i].x, expectX[i]) << i;
    EXPECT_EQ(v[i].y, expectY[i]) << i;
  }
  // Group b follows group a in the same strip.
  EXPECT_EQ(v[4 + 6 * 149 + 2].x, 0.0f);
  // After the split the join pair still opens the next strip.
  const std::vector<GfxVertexColor> w = Vertices(log[1]);
  // The first call took a's 150 quads and b's quads 0 to 99. Corner 2 of b's quad 99 lies at x =
  // 99 + 1.
  EXPECT_EQ(w[0].x, 100.0f);  // corner 2 of group b's quad 99
  EXPECT_EQ(w[1].x, 100.0f);  // corner 1 of group b's quad 100

  device->ClearDrawLog();
  // The additive pass holds b's two extra quads: 4 + 2 + 4 = 10 vertices, giving 8 triangles.
  EXPECT_EQ(batches.DrawQuads(1), 8u);  // two quads: 4 + 6 vertices
  // No quads were ever added with an additive value of 2. Nothing is drawn, and nothing is logged
  // beyond the one draw of pass 1.
  EXPECT_EQ(batches.DrawQuads(2), 0u);
  ASSERT_EQ(device->GetDrawLog().size(), 1u);
}

// The 120 lines split into calls of 50, 50 and 20. The sprites split the same way: smog 10, then
// spark 50 and 10.
TEST_F(BatchesTest, LinesAndSpritesGoFiftyToACall) {
  dir.WritePng("InterfaceTextures/Smog.png", 2, 2, std::vector<u32>(4, 0xFFFFFFFF));
  dir.WritePng("InterfaceTextures/Spark.png", 2, 2, std::vector<u32>(4, 0xFFFF8000));
  ASSERT_EQ(textures.LoadTexture(dir.Path("InterfaceTextures").c_str(), "Smog.png", 1, 1, 0, 0, 0, 0, 0), 1u);
  ASSERT_EQ(textures.LoadTexture(dir.Path("InterfaceTextures").c_str(), "Spark.png", 1, 1, 0, 0, 0, 0, 0), 1u);

  i32 lines = -1, smog = -1, missing = -1, spark = -1;
  ASSERT_EQ(batches.CreateLineGroup(&lines), 1u);
  for (int i = 0; i < 120; ++i) ASSERT_EQ(batches.AddLine(lines, Vec3(0, 0, 0), Vec3(1, f32(i), 0), 0xFFFFFFFF), 1u);
  // The group names the texture "smog.PNG", yet its draw uses the texture loaded as "Smog.png".
  // The expectations below show that the name lookup ignores case.
  ASSERT_EQ(batches.CreateSpriteGroup("smog.PNG", &smog), 1u);
  ASSERT_EQ(batches.CreateSpriteGroup("nothing.png", &missing), 1u);
  ASSERT_EQ(batches.CreateSpriteGroup("Spark.png", &spark), 1u);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(batches.AddSprite(smog, Vec3(f32(i), 0, 0), 0x80FFFFFF), 1u);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(batches.AddSprite(missing, Vec3(f32(i), 0, 0), 0x80FFFFFF), 1u);
  for (int i = 0; i < 60; ++i) ASSERT_EQ(batches.AddSprite(spark, Vec3(f32(i), 1, 0), 0x80FFFFFF), 1u);

  device->SetDrawLogging(true);
  EXPECT_EQ(batches.DrawLines(), 120u);
  const auto &log = device->GetDrawLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].primitive, GfxPrimitive::LineList);
  EXPECT_EQ(log[0].primitiveCount, 50u);
  EXPECT_EQ(log[2].primitiveCount, 20u);

  device->ClearDrawLog();
  EXPECT_EQ(batches.DrawSprites(), 70u);  // the group without a texture is skipped
  // `log` is a reference to the device's log, so after the clear it holds only the three sprite
  // draws.
  ASSERT_EQ(log.size(), 3u);
  const GfxTexture smogTexture = textures.GetTexture("Smog.png", 1);
  const GfxTexture sparkTexture = textures.GetTexture("Spark.png", 1);
  struct Expect {
    u32 points;
    GfxTexture texture;
  } expect[] = {{10, smogTexture}, {50, sparkTexture}, {10, sparkTexture}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(log[i].primitive, GfxPrimitive::PointList);
    EXPECT_EQ(log[i].primitiveCount, expect[i].points) << i;
    EXPECT_EQ(log[i].texture[0], expect[i].texture) << i;
    EXPECT_EQ(log[i].states[u32(GfxRs::PointSpriteEnable)], 1u);
    EXPECT_EQ(log[i].states[u32(GfxRs::PointScaleEnable)], 1u);
    EXPECT_EQ(GfxBitsFloat(log[i].states[u32(GfxRs::PointSize)]), 0.2f);
    EXPECT_EQ(GfxBitsFloat(log[i].states[u32(GfxRs::PointScaleC)]), 1.0f);
  }
  // The point-sprite states hold 1 during each draw and are 0 again afterwards.
  EXPECT_EQ(device->GetRenderState(GfxRs::PointSpriteEnable), 0u);
  EXPECT_EQ(device->GetRenderState(GfxRs::PointScaleEnable), 0u);
}

// Three quads make 4 + 2*6 = 16 vertices and so 14 triangles, once for each pass. The line adds
// one more primitive. That gives three draws: the blended strip, the additive strip and the line
// list.
TEST_F(BatchesTest, EverythingDrawsUnlitWithoutDepthAndTheStatesComeBack) {
  i32 quads = -1, lines = -1;
  ASSERT_EQ(batches.CreateQuadGroup(&quads), 1u);
  ASSERT_EQ(batches.CreateLineGroup(&lines), 1u);
  AddQuads(batches, quads, 3, 0);
  AddQuads(batches, quads, 3, 1);
  ASSERT_EQ(batches.AddLine(lines, Vec3(0, 0, 0), Vec3(1, 1, 1), 0xFFFF0000), 1u);

  // The 3D pass's states, as the frame leaves them before the primitives.
  GfxDevice &d = *device;
  d.SetRenderState(GfxRs::CullMode, u32(GfxCull::CCW));
  d.SetRenderState(GfxRs::Lighting, 1);
  d.SetRenderState(GfxRs::AlphaBlendEnable, 1);
  d.SetRenderState(GfxRs::SrcBlend, u32(GfxBlend::SrcAlpha));
  d.SetRenderState(GfxRs::DestBlend, u32(GfxBlend::InvSrcAlpha));
  d.SetTextureStageState(0, GfxTss::ColorOp, u32(GfxTop::Modulate));
  d.SetTextureStageState(0, GfxTss::ColorArg1, u32(GfxTa::Texture));
  d.SetTextureStageState(0, GfxTss::ColorArg2, u32(GfxTa::Diffuse));
  d.SetTransform(GfxTransform::World, MatrixTranslation(5, 5, 5));
  d.SetDrawLogging(true);

  EXPECT_EQ(batches.DrawPrimitives(), 14u + 14u + 1u);  // 16-vertex strips and a line
  const auto &log = d.GetDrawLog();
  ASSERT_EQ(log.size(), 3u);
  for (const GfxDrawRecord &r : log) {
    EXPECT_EQ(r.states[u32(GfxRs::ZWriteEnable)], 0u);
    EXPECT_EQ(r.states[u32(GfxRs::Lighting)], 0u);
    EXPECT_EQ(r.states[u32(GfxRs::CullMode)], u32(GfxCull::None));
    EXPECT_EQ(r.stageStates[0][u32(GfxTss::ColorOp)], u32(GfxTop::SelectArg1));
    EXPECT_EQ(r.stageStates[0][u32(GfxTss::ColorArg1)], u32(GfxTa::Diffuse));
    // The world transform was set with a translation of 5. Reading 0 here shows the draws ran
    // under a transform without it.
    EXPECT_EQ(r.transforms[u32(GfxTransform::World)].m[3][0], 0.0f);
  }
  // Blended quads use the standing blend; additive quads and lines add.
  EXPECT_EQ(log[0].states[u32(GfxRs::DestBlend)], u32(GfxBlend::InvSrcAlpha));
  for (int i : {1, 2}) {
    EXPECT_EQ(log[i].states[u32(GfxRs::SrcBlend)], u32(GfxBlend::One));
    EXPECT_EQ(log[i].states[u32(GfxRs::DestBlend)], u32(GfxBlend::One));
  }

  // After drawing, the device's states read back as the values they held before the draw.
  EXPECT_EQ(d.GetRenderState(GfxRs::ZWriteEnable), 1u);
  EXPECT_EQ(d.GetRenderState(GfxRs::CullMode), u32(GfxCull::CCW));
  EXPECT_EQ(d.GetRenderState(GfxRs::Lighting), 1u);
  EXPECT_EQ(d.GetRenderState(GfxRs::SrcBlend), u32(GfxBlend::SrcAlpha));
  EXPECT_EQ(d.GetRenderState(GfxRs::DestBlend), u32(GfxBlend::InvSrcAlpha));
  EXPECT_EQ(d.GetTextureStageState(0, GfxTss::ColorOp), u32(GfxTop::Modulate));
  EXPECT_EQ(d.GetTextureStageState(0, GfxTss::ColorArg1), u32(GfxTa::Texture));
  EXPECT_EQ(d.GetTextureStageState(0, GfxTss::ColorArg2), u32(GfxTa::Diffuse));

  // Without device objects (during a rebuild) nothing is drawn and the groups stay.
  batches.ReleaseDeviceObjects();
  EXPECT_EQ(batches.DrawPrimitives(), 0u);
  EXPECT_NE(batches.GetQuadGroup(quads)->head[0], nullptr);
}
