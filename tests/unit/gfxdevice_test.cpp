// The device layer on its headless back end: what the engine can ask back
// must answer as on a real device, and bad draws are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Platform/gfx/headless_adapter.h"
#include "Platform/gfx/headless_device.h"
#include "Platform/gfx/texels.h"

namespace {

// Tests of the headless GfxDevice that MakeDevice creates with a 64×32 back buffer. The tests
// cover the initial render and stage states, lock rules for vertex and index buffers, range checks
// that refuse draws and leave them out of the stats, the draw log with resolved vertices, mip
// generation for 32-bit and 16-bit texels, the clear-alpha query, render-target switching and
// clears, and the pairing of BeginScene, EndScene and Present. Every handle is typed, and a
// released or wrongly typed handle is refused.
std::unique_ptr<GfxDevice> MakeDevice() {
  HeadlessAdapter adapter;
  GfxPresentParams pp;
  pp.width = 64;
  pp.height = 32;
  return adapter.CreateDevice(pp);
}

}  // namespace

TEST(GfxDevice, StartsWithTheFixedFunctionDefaultsTheEngineRelies) {
  auto dev = MakeDevice();
  ASSERT_TRUE(dev);
  EXPECT_EQ(dev->GetRenderState(GfxRs::ZFunc), static_cast<u32>(GfxCmp::LessEqual));
  EXPECT_EQ(dev->GetRenderState(GfxRs::CullMode), static_cast<u32>(GfxCull::CCW));
  EXPECT_EQ(dev->GetRenderState(GfxRs::ZWriteEnable), 1u);
  EXPECT_EQ(dev->GetTextureStageState(0, GfxTss::ColorOp), static_cast<u32>(GfxTop::Modulate));
  EXPECT_EQ(dev->GetTextureStageState(1, GfxTss::ColorOp), static_cast<u32>(GfxTop::Disable));
  EXPECT_EQ(dev->GetViewport().width, 64u);
  EXPECT_EQ(dev->GetViewport().height, 32u);
  // Out-of-range slots are refused rather than written past.
  EXPECT_EQ(dev->SetTextureStageState(2, GfxTss::ColorOp, 1), 0);
  EXPECT_EQ(dev->LightEnable(dev->GetCaps().maxActiveLights, true), 0);
}

TEST(GfxDevice, DrawsOutsideTheirDataAreRefusedAndNotCounted) {
  auto dev = MakeDevice();
  GfxVertexBuffer vb = dev->CreateVertexBuffer(GfxVertexFormat::PositionColor, 6);
  ASSERT_TRUE(vb);
  ASSERT_NE(dev->LockVertexBuffer(vb, true), nullptr);
  // A locked buffer cannot be drawn or locked twice.
  EXPECT_EQ(dev->LockVertexBuffer(vb, true), nullptr);
  // Drawing from a locked buffer is refused.
  EXPECT_EQ(dev->DrawPrimitive(GfxPrimitive::TriangleList, vb, 0, 1), 0);
  ASSERT_EQ(dev->UnlockVertexBuffer(vb), 1);

  // A triangle list of 2 primitives reads 6 vertices; starting at 1 it would need vertices 1 to 6,
  // and only 0 to 5 exist.
  EXPECT_EQ(dev->DrawPrimitive(GfxPrimitive::TriangleList, vb, 0, 2), 1);   // 6 vertices
  EXPECT_EQ(dev->DrawPrimitive(GfxPrimitive::TriangleList, vb, 1, 2), 0);   // would read 7
  // A strip of 2 triangles needs 4 vertices, 2 to 5, which fits.
  EXPECT_EQ(dev->DrawPrimitive(GfxPrimitive::TriangleStrip, vb, 2, 2), 1);  // 4 vertices from 2
  // A draw of zero primitives is refused.
  EXPECT_EQ(dev->DrawPrimitive(GfxPrimitive::TriangleFan, vb, 0, 0), 0);

  GfxVertexColor verts[3] = {};
  const u32 good[3] = {0, 1, 2};
  const u32 bad[3] = {0, 1, 3};
  EXPECT_EQ(dev->DrawIndexedPrimitiveUP(GfxPrimitive::TriangleList, GfxVertexFormat::PositionColor, verts, 3,
                                        good, 1), 1);
  EXPECT_EQ(dev->DrawIndexedPrimitiveUP(GfxPrimitive::TriangleList, GfxVertexFormat::PositionColor, verts, 3,
                                        bad, 1), 0);
  // Only the three accepted draws count, with 2 + 2 + 1 = 5 primitives.
  EXPECT_EQ(dev->GetStats().drawCalls, 3u);
  EXPECT_EQ(dev->GetStats().primitives, 5u);
}

// A mesh held in buffers: the indices are checked against the vertex buffer
// once, when they are written, and each draw stays inside the index buffer.
TEST(GfxDevice, IndexedDrawsFromBuffersStayInsideBothBuffers) {
  auto dev = MakeDevice();
  GfxVertexBuffer vb = dev->CreateVertexBuffer(GfxVertexFormat::PositionColor, 4);
  GfxIndexBuffer ib = dev->CreateIndexBuffer(6);
  ASSERT_TRUE(vb);
  ASSERT_TRUE(ib);
  auto *v = static_cast<GfxVertexColor *>(dev->LockVertexBuffer(vb, false));
  ASSERT_NE(v, nullptr);
  // Vertex i has x = i, so a logged draw shows which vertices the indices selected.
  for (u32 i = 0; i < 4; ++i) v[i] = GfxVertexColor{static_cast<f32>(i), 0, 0, 0xFF000000u | i};
  ASSERT_EQ(dev->UnlockVertexBuffer(vb), 1);
  // Never written: nothing to draw.
  EXPECT_EQ(dev->DrawIndexedPrimitive(GfxPrimitive::TriangleList, vb, ib, 0, 1), 0);

  u32 *idx = dev->LockIndexBuffer(ib);
  ASSERT_NE(idx, nullptr);
  EXPECT_EQ(dev->LockIndexBuffer(ib), nullptr);
  const u32 faces[6] = {0, 1, 2, 3, 2, 1};
  std::copy(faces, faces + 6, idx);
  EXPECT_EQ(dev->DrawIndexedPrimitive(GfxPrimitive::TriangleList, vb, ib, 0, 1), 0);  // still locked
  ASSERT_EQ(dev->UnlockIndexBuffer(ib), 1);

  dev->SetDrawLogging(true);
  // One triangle from index 3 reads indices 3, 2, 1, which resolve to x values 3, 2, 1.
  EXPECT_EQ(dev->DrawIndexedPrimitive(GfxPrimitive::TriangleList, vb, ib, 3, 1), 1);
  EXPECT_EQ(dev->DrawIndexedPrimitive(GfxPrimitive::TriangleList, vb, ib, 0, 2), 1);
  // Two triangles from index 1 would need indices 1 to 6, and the buffer holds 6.
  EXPECT_EQ(dev->DrawIndexedPrimitive(GfxPrimitive::TriangleList, vb, ib, 1, 2), 0);  // past the indices
  // The index buffer's id wrapped as a vertex buffer is refused, because handles are checked
  // against their kind.
  EXPECT_EQ(dev->DrawIndexedPrimitive(GfxPrimitive::TriangleList, GfxVertexBuffer{ib.id}, ib, 0, 1), 0);
  ASSERT_EQ(dev->GetDrawLog().size(), 2u);
  const auto *drawn = reinterpret_cast<const GfxVertexColor *>(dev->GetDrawLog()[0].vertices.data());
  EXPECT_EQ(drawn[0].x, 3.0f);
  EXPECT_EQ(drawn[2].x, 1.0f);

  // An index past the vertices refuses every draw until it is written again.
  idx = dev->LockIndexBuffer(ib);
  ASSERT_NE(idx, nullptr);
  // The mesh has 4 vertices, so index 4 is out of range; the check happens on unlock.
  idx[5] = 4;
  ASSERT_EQ(dev->UnlockIndexBuffer(ib), 1);
  EXPECT_EQ(dev->DrawIndexedPrimitive(GfxPrimitive::TriangleList, vb, ib, 0, 1), 0);
  // Still only the two draws accepted earlier.
  EXPECT_EQ(dev->GetStats().drawCalls, 2u);

  // Each kind of buffer is released only as itself.
  EXPECT_EQ(dev->ReleaseVertexBuffer(GfxVertexBuffer{ib.id}), 0);
  EXPECT_EQ(dev->ReleaseIndexBuffer(ib), 1);
  EXPECT_EQ(dev->ReleaseIndexBuffer(ib), 0);
  EXPECT_EQ(dev->ReleaseVertexBuffer(vb), 1);
}

TEST(GfxDevice, DrawLogKeepsStatesTexturesAndResolvedVertices) {
  auto dev = MakeDevice();
  GfxTexture tex = dev->CreateTexture(4, 4, 1, GfxFormat::A8R8G8B8);
  ASSERT_TRUE(tex);
  dev->SetDrawLogging(true);
  dev->SetTexture(0, tex);
  dev->SetRenderState(GfxRs::ZWriteEnable, 0);
  GfxVertexColor verts[3] = {{1, 0, 0, 0xFFFF0000u}, {2, 0, 0, 0xFF00FF00u}, {3, 0, 0, 0xFF0000FFu}};
  // The indices reorder the vertices, so the log must hold verts[2], verts[0], verts[1], with x =
  // 3, 1, 2 and green in third place.
  const u32 idx[3] = {2, 0, 1};
  ASSERT_EQ(dev->DrawIndexedPrimitiveUP(GfxPrimitive::TriangleList, GfxVertexFormat::PositionColor, verts, 3,
                                        idx, 1), 1);
  ASSERT_EQ(dev->GetDrawLog().size(), 1u);
  const GfxDrawRecord &r = dev->GetDrawLog()[0];
  EXPECT_EQ(r.texture[0], tex);
  EXPECT_EQ(r.states[static_cast<u32>(GfxRs::ZWriteEnable)], 0u);
  ASSERT_EQ(r.VertexCount(), 3u);
  const auto *v = reinterpret_cast<const GfxVertexColor *>(r.vertices.data());
  EXPECT_EQ(v[0].x, 3.0f);
  EXPECT_EQ(v[1].x, 1.0f);
  EXPECT_EQ(v[2].diffuse, 0xFF00FF00u);

  // Releasing a bound texture unbinds it; its handle is no longer accepted.
  ASSERT_EQ(dev->ReleaseTexture(tex), 1);
  EXPECT_FALSE(dev->GetTexture(0));
  EXPECT_EQ(dev->SetTexture(0, tex), 0);
}

TEST(GfxDevice, TexturesKeepTheirTexelsAndBuildMipLevels) {
  auto dev = MakeDevice();
  GfxTexture tex = dev->CreateTexture(4, 2, 0, GfxFormat::A8R8G8B8);
  ASSERT_TRUE(tex);
  // A level count of 0 asks for the full chain, halving each side down to 1×1.
  EXPECT_EQ(dev->GetTextureLevels(tex), 3u);  // 4x2, 2x1, 1x1
  std::vector<u32> px = {0xFF000000, 0xFF0000FF, 0xFFFF00FF, 0xFFFF00FF,
                         0xFF000000, 0xFF0000FF, 0xFFFF00FF, 0xFFFF00FF};
  // The test expects keyed magenta texels to average to zero in every channel.
  GfxApplyColorKey(px.data(), static_cast<u32>(px.size()), 0xFFFF00FF);
  ASSERT_EQ(dev->WriteTexture(tex, 0, px.data(), 0), 1);
  ASSERT_EQ(dev->GenerateMipLevels(tex), 1);
  u32 mip1[2] = {};
  ASSERT_EQ(dev->ReadTexture(tex, 1, mip1), 1);
  // Columns 0 and 1 of both rows average to blue (0 + 255 + 0 + 255)/4 = 127.5, rounded to 0x80.
  EXPECT_EQ(mip1[0], 0xFF000080u);  // black and blue averaged, rounded
  EXPECT_EQ(mip1[1], 0x00000000u);  // the colour key left nothing there

  // The glyph texture format: 16-bit texels are averaged nibble by nibble.
  GfxTexture glyphs = dev->CreateTexture(2, 2, 2, GfxFormat::A4R4G4B4);
  const u16 g[4] = {0xF000, 0xFFFF, 0x0000, 0xF000};
  ASSERT_EQ(dev->WriteTexture(glyphs, 0, g, 0), 1);
  ASSERT_EQ(dev->GenerateMipLevels(glyphs), 1);
  u16 one = 0;
  ASSERT_EQ(dev->ReadTexture(glyphs, 1, &one), 1);
  EXPECT_EQ(one, 0xB444);  // alpha (15+15+0+15)/4, colour 15/4, rounded
}

// A picture counts as clear while no texel of any level has alpha; a render
// target never does (what is drawn into it is not known).
TEST(GfxDevice, ATextureIsClearWhileNoTexelHasAlpha) {
  auto dev = MakeDevice();
  GfxTexture fresh = dev->CreateTexture(4, 4, 0, GfxFormat::A8R8G8B8);
  EXPECT_TRUE(dev->IsTextureClear(fresh));  // starts transparent black
  u32 argb[16];
  // Alpha 0 with white colour: only alpha decides clearness.
  std::fill(argb, argb + 16, 0x00FFFFFFu);
  ASSERT_EQ(dev->WriteTexture(fresh, 0, argb, 0), 1);
  ASSERT_EQ(dev->GenerateMipLevels(fresh), 1);
  EXPECT_TRUE(dev->IsTextureClear(fresh));
  // Alpha 1 in a single texel of level 0 is enough.
  argb[15] = 0x01000000u;
  ASSERT_EQ(dev->WriteTexture(fresh, 0, argb, 0), 1);
  EXPECT_FALSE(dev->IsTextureClear(fresh));
  argb[15] = 0xFF000000u;
  ASSERT_EQ(dev->WriteTexture(fresh, 0, argb, 0), 1);
  ASSERT_EQ(dev->GenerateMipLevels(fresh), 1);
  argb[15] = 0x00000000u;
  // Level 0 is transparent again, but the mips built from the opaque texel still hold alpha until
  // they are regenerated.
  ASSERT_EQ(dev->WriteTexture(fresh, 0, argb, 0), 1);
  EXPECT_FALSE(dev->IsTextureClear(fresh)) << "the mip levels still hold the old alpha";
  ASSERT_EQ(dev->GenerateMipLevels(fresh), 1);
  EXPECT_TRUE(dev->IsTextureClear(fresh));

  GfxTexture glyphs = dev->CreateTexture(2, 2, 1, GfxFormat::A4R4G4B4);
  // In A4R4G4B4 the top nibble is alpha, so only 0x1000 carries alpha, with a value of 1.
  const u16 nibbles[4] = {0x0FFF, 0x0FFF, 0x0FFF, 0x1000};
  ASSERT_EQ(dev->WriteTexture(glyphs, 0, nibbles, 0), 1);
  EXPECT_FALSE(dev->IsTextureClear(glyphs));
  EXPECT_FALSE(dev->IsTextureClear(dev->CreateRenderTarget(4, 4)));
  // An empty handle is not reported as clear either.
  EXPECT_FALSE(dev->IsTextureClear(GfxTexture{}));
}

TEST(GfxDevice, ClearsReachTheTargetTheyAreMeantFor) {
  auto dev = MakeDevice();
  GfxTexture rt = dev->CreateRenderTarget(8, 8);
  ASSERT_TRUE(rt);
  // Setting a render target sets the viewport to its size, here 8.
  ASSERT_EQ(dev->SetRenderTarget(rt), 1);
  EXPECT_EQ(dev->GetViewport().width, 8u);
  dev->SetRenderState(GfxRs::ZWriteEnable, 0);
  // The clear is accepted with z writes off.
  ASSERT_EQ(dev->Clear(kGfxClearTarget | kGfxClearZBuffer, 0xFF112233u, 1.0f, 0), 1);
  // An empty handle returns to the back buffer and restores its 64-wide viewport.
  ASSERT_EQ(dev->SetRenderTarget(GfxTexture{}), 1);
  EXPECT_EQ(dev->GetViewport().width, 64u);
  ASSERT_EQ(dev->Clear(kGfxClearTarget, 0xFF000000u, 1.0f, 0), 1);

  std::vector<u32> texels(64);
  // The render target keeps the first colour, which shows the second clear went only to the back
  // buffer.
  ASSERT_EQ(dev->ReadTexture(rt, 0, texels.data()), 1);
  EXPECT_EQ(texels[0], 0xFF112233u);
  EXPECT_EQ(texels[63], 0xFF112233u);
  u32 corner = 0;
  ASSERT_EQ(dev->ReadPixels(63, 31, 1, 1, &corner), 1);
  EXPECT_EQ(corner, 0xFF000000u);
  // Two pixels from x = 63 would run past the 64-pixel width.
  EXPECT_EQ(dev->ReadPixels(63, 31, 2, 1, &corner), 0);
}

TEST(GfxDevice, ScenesMustPairAndPresentWaitsForTheEnd) {
  auto dev = MakeDevice();
  // EndScene without a BeginScene, a nested BeginScene, and a Present inside an open scene are all
  // refused.
  EXPECT_EQ(dev->EndScene(), 0);
  ASSERT_EQ(dev->BeginScene(), 1);
  EXPECT_EQ(dev->BeginScene(), 0);
  EXPECT_EQ(dev->Present(), 0);
  ASSERT_EQ(dev->EndScene(), 1);
  EXPECT_EQ(dev->Present(), 1);
  // The cast relies on the headless adapter returning a HeadlessDevice. SetStatus makes
  // TestCooperativeLevel report a chosen status.
  auto *headless = static_cast<HeadlessDevice *>(dev.get());
  headless->SetStatus(GfxDeviceStatus::NotReset);
  EXPECT_EQ(dev->TestCooperativeLevel(), GfxDeviceStatus::NotReset);
}
