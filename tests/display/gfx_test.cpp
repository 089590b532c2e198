// The OpenGL device against what the engine expects of a Direct3D-style
// device: pictures are read back and checked where a player would look.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Platform/gfx/adapter.h"
#include "Platform/gfx/gl_device.h"
#include "Platform/math.h"
#include "Platform/window.h"

namespace {

constexpr u32 kW = 128, kH = 96;
constexpr u32 kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;

class GlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = GameWindow::Create("gfx test", kW, kH, false);
    ASSERT_TRUE(window_) << "no window (is DISPLAY set?)";
    adapter_ = CreateGfxAdapter(GfxBackend::OpenGL);
    ASSERT_TRUE(adapter_);
    GfxPresentParams pp;
    pp.window = window_.get();
    dev_ = adapter_->CreateDevice(pp);
    ASSERT_TRUE(dev_);
    ASSERT_EQ(dev_->GetBackBufferWidth(), kW);
    ASSERT_EQ(dev_->GetBackBufferHeight(), kH);
    dev_->SetRenderState(GfxRs::Lighting, 0);
  }
  void TearDown() override {
    dev_.reset();
    adapter_.reset();
    window_.reset();
  }

  u32 Pixel(u32 x, u32 y) {
    u32 p = 0;
    EXPECT_EQ(dev_->ReadPixels(x, y, 1, 1, &p), 1);
    return p;
  }

  // The camera of a typical scene: at the origin, looking along +z.
  void SetCamera() {
    dev_->SetTransform(GfxTransform::View, MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
    dev_->SetTransform(GfxTransform::Projection,
                       MatrixPerspectiveFovLH(kPi / 2, static_cast<f32>(kW) / kH, 0.1f, 100.0f));
    dev_->SetTransform(GfxTransform::World, Mat4::Identity());
  }

  // A quad at depth z facing the camera, corners (x0, y0)-(x1, y1), wound clockwise.
  void DrawQuad(f32 x0, f32 y0, f32 x1, f32 y1, f32 z, u32 color) {
    GfxVertexColor v[4] = {{x0, y1, z, color}, {x1, y1, z, color}, {x1, y0, z, color}, {x0, y0, z, color}};
    ASSERT_EQ(dev_->DrawPrimitiveUP(GfxPrimitive::TriangleFan, GfxVertexFormat::PositionColor, v, 2), 1);
  }

  void DrawScreenQuad(f32 x0, f32 y0, f32 x1, f32 y1, u32 color) {
    GfxVertexTL v[4] = {{x0, y0, 0.5f, 1, color, 0, 0},
                        {x1, y0, 0.5f, 1, color, 1, 0},
                        {x1, y1, 0.5f, 1, color, 1, 1},
                        {x0, y1, 0.5f, 1, color, 0, 1}};
    ASSERT_EQ(dev_->DrawPrimitiveUP(GfxPrimitive::TriangleFan, GfxVertexFormat::TransformedColorTex, v, 2), 1);
  }

  std::unique_ptr<GameWindow> window_;
  std::unique_ptr<GfxAdapter> adapter_;
  std::unique_ptr<GfxDevice> dev_;
};

}  // namespace

TEST_F(GlDeviceTest, LeftHandedSceneLandsWhereTheEngineExpects) {
  SetCamera();
  ASSERT_EQ(dev_->BeginScene(), 1);
  ASSERT_EQ(dev_->Clear(kGfxClearTarget | kGfxClearZBuffer, kBlack, 1.0f, 0), 1);
  // +x is to the right and +y up: a quad in the upper right quadrant.
  DrawQuad(0.5f, 0.5f, 4.0f, 4.0f, 5.0f, kRed);
  ASSERT_EQ(dev_->EndScene(), 1);
  EXPECT_EQ(Pixel(kW * 3 / 4, kH / 4), kRed);
  EXPECT_EQ(Pixel(kW / 4, kH / 4), kBlack);
  EXPECT_EQ(Pixel(kW * 3 / 4, kH * 3 / 4), kBlack);
}

TEST_F(GlDeviceTest, CounterClockwiseFacesAreCulledByDefault) {
  SetCamera();
  ASSERT_EQ(dev_->BeginScene(), 1);
  dev_->Clear(kGfxClearTarget | kGfxClearZBuffer, kBlack, 1.0f, 0);
  // Left half: wound clockwise on screen (drawn). Right half: the same wound the other way.
  GfxVertexColor cw[3] = {{-3, -2, 5, kGreen}, {-3, 2, 5, kGreen}, {-0.5f, -2, 5, kGreen}};
  GfxVertexColor ccw[3] = {{3, -2, 5, kRed}, {3, 2, 5, kRed}, {0.5f, -2, 5, kRed}};
  ASSERT_EQ(dev_->DrawPrimitiveUP(GfxPrimitive::TriangleList, GfxVertexFormat::PositionColor, cw, 1), 1);
  ASSERT_EQ(dev_->DrawPrimitiveUP(GfxPrimitive::TriangleList, GfxVertexFormat::PositionColor, ccw, 1), 1);
  dev_->EndScene();
  EXPECT_EQ(Pixel(kW / 2 - 12, kH / 2 + 10), kGreen);
  EXPECT_EQ(Pixel(kW / 2 + 12, kH / 2 + 10), kBlack);
}

TEST_F(GlDeviceTest, NearerWinsWhateverTheOrderAndEqualDepthRedraws) {
  SetCamera();
  ASSERT_EQ(dev_->BeginScene(), 1);
  dev_->Clear(kGfxClearTarget | kGfxClearZBuffer, kBlack, 1.0f, 0);
  DrawQuad(-40, -40, 0, 40, 3.0f, kRed);    // left: near first
  DrawQuad(-40, -40, 0, 40, 8.0f, kGreen);  // then far: hidden
  DrawQuad(0, -40, 40, 40, 8.0f, kGreen);   // right: far first
  DrawQuad(0, -40, 40, 40, 3.0f, kRed);     // then near: covers it
  // A second pass over the same surface (as list 1 is drawn twice) must show.
  DrawQuad(0, -40, 40, 40, 3.0f, kBlue);
  dev_->EndScene();
  EXPECT_EQ(Pixel(kW / 4, kH / 2), kRed);
  EXPECT_EQ(Pixel(kW * 3 / 4, kH / 2), kBlue);
}

TEST_F(GlDeviceTest, ClearWorksWithDepthWritesOff) {
  SetCamera();
  ASSERT_EQ(dev_->BeginScene(), 1);
  dev_->Clear(kGfxClearTarget | kGfxClearZBuffer, kBlack, 1.0f, 0);
  DrawQuad(-4, -4, 4, 4, 1.0f, kRed);  // near: depth written everywhere in the middle
  dev_->SetRenderState(GfxRs::ZWriteEnable, 0);
  ASSERT_EQ(dev_->Clear(kGfxClearTarget | kGfxClearZBuffer, kBlue, 1.0f, 0), 1);
  EXPECT_EQ(Pixel(kW / 2, kH / 2), kBlue);
  dev_->SetRenderState(GfxRs::ZWriteEnable, 1);
  DrawQuad(-4, -4, 4, 4, 50.0f, kGreen);  // far: passes only if the depth was cleared
  dev_->EndScene();
  EXPECT_EQ(Pixel(kW / 2, kH / 2), kGreen);
  EXPECT_EQ(Pixel(1, 1), kBlue);
}

TEST_F(GlDeviceTest, ScreenQuadsUsePixelsFromTheTopLeft) {
  ASSERT_EQ(dev_->BeginScene(), 1);
  dev_->Clear(kGfxClearTarget | kGfxClearZBuffer, kBlack, 1.0f, 0);
  dev_->SetRenderState(GfxRs::ZEnable, 0);
  dev_->SetTexture(0, GfxTexture{});
  DrawScreenQuad(10, 20, 30, 40, kGreen);
  dev_->EndScene();
  EXPECT_EQ(Pixel(10, 20), kGreen);
  EXPECT_EQ(Pixel(29, 39), kGreen);
  EXPECT_EQ(Pixel(30, 20), kBlack);
  EXPECT_EQ(Pixel(10, 40), kBlack);
  EXPECT_EQ(Pixel(9, 19), kBlack);
}

TEST_F(GlDeviceTest, RenderTargetIsTheRightWayUpWhenShown) {
  GfxTexture rt = dev_->CreateRenderTarget(64, 64);
  ASSERT_TRUE(rt);
  ASSERT_EQ(dev_->SetRenderTarget(rt), 1);
  ASSERT_EQ(dev_->BeginScene(), 1);
  dev_->Clear(kGfxClearTarget | kGfxClearZBuffer, kBlue, 1.0f, 0);
  // A 3D quad above the centre, seen through the same kind of camera.
  dev_->SetTransform(GfxTransform::View, MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
  dev_->SetTransform(GfxTransform::Projection, MatrixPerspectiveFovLH(kPi / 2, 1.0f, 0.1f, 100.0f));
  DrawQuad(-10, 0.5f, 10, 10, 5.0f, kRed);
  // And a screen quad in the target's left column, from the top down to the middle.
  DrawScreenQuad(0, 0, 8, 32, kGreen);
  dev_->EndScene();

  // The texels as stored: row 0 is the top.
  std::vector<u32> texels(64 * 64);
  ASSERT_EQ(dev_->ReadTexture(rt, 0, texels.data()), 1);
  EXPECT_EQ(texels[2 * 64 + 32], kRed);
  EXPECT_EQ(texels[60 * 64 + 32], kBlue);
  EXPECT_EQ(texels[2 * 64 + 2], kGreen);
  EXPECT_EQ(texels[60 * 64 + 2], kBlue);

  // Shown on the screen through a textured quad with v = 0 at the top.
  ASSERT_EQ(dev_->SetRenderTarget(GfxTexture{}), 1);
  ASSERT_EQ(dev_->BeginScene(), 1);
  dev_->Clear(kGfxClearTarget | kGfxClearZBuffer, kBlack, 1.0f, 0);
  dev_->SetRenderState(GfxRs::ZEnable, 0);
  dev_->SetTexture(0, rt);
  dev_->SetTextureStageState(0, GfxTss::ColorOp, static_cast<u32>(GfxTop::SelectArg1));
  dev_->SetTextureStageState(0, GfxTss::ColorArg1, static_cast<u32>(GfxTa::Texture));
  DrawScreenQuad(0, 0, kW, kH, 0xFFFFFFFFu);
  dev_->EndScene();
  EXPECT_EQ(Pixel(kW / 2, 4), kRed);
  EXPECT_EQ(Pixel(kW / 2, kH - 4), kBlue);
  EXPECT_EQ(Pixel(2, 4), kGreen);
  EXPECT_EQ(dev_->ReleaseTexture(rt), 1);
}

TEST_F(GlDeviceTest, TexturesShowTheirTopRowAtVZeroAndBlendByAlpha) {
  GfxTexture tex = dev_->CreateTexture(2, 2, 1, GfxFormat::A8R8G8B8);
  ASSERT_TRUE(tex);
  const u32 texels[4] = {kRed, kRed, 0x00FFFFFFu, 0x00FFFFFFu};  // opaque red top, transparent bottom
  ASSERT_EQ(dev_->WriteTexture(tex, 0, texels, 0), 1);
  ASSERT_EQ(dev_->BeginScene(), 1);
  dev_->Clear(kGfxClearTarget | kGfxClearZBuffer, kBlue, 1.0f, 0);
  dev_->SetRenderState(GfxRs::ZEnable, 0);
  dev_->SetRenderState(GfxRs::AlphaBlendEnable, 1);
  dev_->SetRenderState(GfxRs::SrcBlend, static_cast<u32>(GfxBlend::SrcAlpha));
  dev_->SetRenderState(GfxRs::DestBlend, static_cast<u32>(GfxBlend::InvSrcAlpha));
  dev_->SetTexture(0, tex);
  DrawScreenQuad(0, 0, kW, kH, 0xFFFFFFFFu);
  dev_->EndScene();
  EXPECT_EQ(Pixel(kW / 2, kH / 4), kRed);
  EXPECT_EQ(Pixel(kW / 2, kH * 3 / 4), kBlue);
}

namespace {

// A frame that changes states every way the engine does: lit meshes around a
// lit vertex-coloured quad (the material's colour must come back after the
// vertex colour stood in for it), depth writes off across a clear, a texture
// made between two draws that change nothing, a picture drawn into a render
// target and shown, wireframe, blending and culling switched back and forth.
// `forget`: the device forgets what it sent before every draw, so every state
// goes out again; the pixels must be the same either way.
std::vector<u32> DrawEveryWay(GfxDevice &dev, bool forget) {
  GlDevice &gl = static_cast<GlDevice &>(dev);
  auto draw = [&](GfxPrimitive p, GfxVertexFormat f, const void *v, u32 n) {
    if (forget) gl.InvalidateStateShadow();
    EXPECT_EQ(dev.DrawPrimitiveUP(p, f, v, n), 1);
  };
  auto mesh = [&](f32 x0, f32 x1, f32 z) {
    GfxVertexMesh v[4] = {{x0, -2, z, 0, 0, -1, 0, 1}, {x0, 2, z, 0, 0, -1, 0, 0},
                          {x1, 2, z, 0, 0, -1, 1, 0}, {x1, -2, z, 0, 0, -1, 1, 1}};
    draw(GfxPrimitive::TriangleFan, GfxVertexFormat::PositionNormalTex, v, 2);
  };
  auto quad = [&](f32 x0, f32 y0, f32 x1, f32 y1, f32 z, u32 c) {
    GfxVertexColor v[4] = {{x0, y1, z, c}, {x1, y1, z, c}, {x1, y0, z, c}, {x0, y0, z, c}};
    draw(GfxPrimitive::TriangleFan, GfxVertexFormat::PositionColor, v, 2);
  };
  auto screen = [&](f32 x0, f32 y0, f32 x1, f32 y1, u32 c) {
    GfxVertexTL v[4] = {{x0, y0, 0.5f, 1, c, 0, 0}, {x1, y0, 0.5f, 1, c, 1, 0}, {x1, y1, 0.5f, 1, c, 1, 1},
                        {x0, y1, 0.5f, 1, c, 0, 1}};
    draw(GfxPrimitive::TriangleFan, GfxVertexFormat::TransformedColorTex, v, 2);
  };
  GfxTexture checker = dev.CreateTexture(2, 2, 1, GfxFormat::A8R8G8B8);
  const u32 texels[4] = {kRed, kGreen, kBlue, 0x80FFFFFFu};
  dev.WriteTexture(checker, 0, texels, 0);
  GfxTexture rt = dev.CreateRenderTarget(32, 32);

  dev.SetTransform(GfxTransform::View, MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
  dev.SetTransform(GfxTransform::Projection, MatrixPerspectiveFovLH(kPi / 2, f32(kW) / kH, 0.1f, 100.0f));
  dev.SetTransform(GfxTransform::World, Mat4::Identity());
  GfxLight light;
  light.type = GfxLightType::Directional;
  light.diffuse = {1, 1, 1, 1};
  light.direction = Vec3(0, 0, 1);
  dev.SetLight(0, light);
  dev.LightEnable(0, true);
  GfxMaterial red;
  red.diffuse = {1, 0, 0, 1};
  red.ambient = {0.2f, 0.2f, 0.2f, 1};
  dev.SetMaterial(red);

  EXPECT_EQ(dev.SetRenderTarget(rt), 1);
  dev.BeginScene();
  dev.Clear(kGfxClearTarget | kGfxClearZBuffer, kBlue, 1.0f, 0);
  dev.SetRenderState(GfxRs::Lighting, 0);
  quad(-1, -1, 1, 1, 3, kGreen);
  dev.EndScene();
  dev.SetRenderTarget(GfxTexture{});

  dev.BeginScene();
  dev.Clear(kGfxClearTarget | kGfxClearZBuffer, kBlack, 1.0f, 0);
  dev.SetRenderState(GfxRs::Lighting, 1);
  mesh(-9, -6, 5);
  quad(-5, -2, -2, 2, 5, kGreen);  // lit, coloured by its vertices
  mesh(-1, 2, 5);
  // A changed view moves the light along with it.
  dev.SetTransform(GfxTransform::View, MatrixLookAtLH({0, 0, 0}, {0.3f, 0, 1}, {0, 1, 0}));
  mesh(3, 5, 5);
  dev.SetTransform(GfxTransform::View, MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
  dev.SetRenderState(GfxRs::Lighting, 0);

  // Depth writes off across a clear of the depth buffer (which writes depth
  // whatever the draws do): a near quad that must not hide the far one drawn
  // after it.
  dev.SetRenderState(GfxRs::ZWriteEnable, 0);
  quad(-9, -6, -6, -3, 5, kBlue);
  dev.Clear(kGfxClearZBuffer, 0, 1.0f, 0);
  quad(1, -0.8f, 1.8f, 0, 2, kRed);
  quad(5, -4, 9, 0, 10, kGreen);
  dev.SetRenderState(GfxRs::ZWriteEnable, 1);

  // Wireframe, then solid again; culling off for a quad wound the other way.
  dev.SetRenderState(GfxRs::FillMode, static_cast<u32>(GfxFill::Wireframe));
  quad(-9, 2.5f, -5, 6, 5, kBlue);
  dev.SetRenderState(GfxRs::FillMode, static_cast<u32>(GfxFill::Solid));
  dev.SetRenderState(GfxRs::CullMode, static_cast<u32>(GfxCull::None));
  GfxVertexColor backwards[4] = {{-4, 3, 5, kRed}, {-1, 3, 5, kRed}, {-1, 6, 5, kRed}, {-4, 6, 5, kRed}};
  draw(GfxPrimitive::TriangleFan, GfxVertexFormat::PositionColor, backwards, 2);
  dev.SetRenderState(GfxRs::CullMode, static_cast<u32>(GfxCull::CCW));

  // Screen quads: textured and blended, a texture made between two draws
  // that change nothing, then the render target's picture.
  dev.SetRenderState(GfxRs::ZEnable, 0);
  dev.SetRenderState(GfxRs::AlphaBlendEnable, 1);
  dev.SetRenderState(GfxRs::SrcBlend, static_cast<u32>(GfxBlend::SrcAlpha));
  dev.SetRenderState(GfxRs::DestBlend, static_cast<u32>(GfxBlend::InvSrcAlpha));
  dev.SetTexture(0, checker);
  screen(4, 70, 24, 90, 0xFFFFFFFFu);
  GfxTexture other = dev.CreateTexture(4, 4, 1, GfxFormat::A8R8G8B8);
  screen(28, 70, 48, 90, 0xFFFFFFFFu);
  dev.SetRenderState(GfxRs::AlphaBlendEnable, 0);
  dev.SetTexture(0, rt);
  dev.SetTextureStageState(0, GfxTss::ColorOp, static_cast<u32>(GfxTop::SelectArg1));
  screen(52, 64, 84, 96, 0xFFFFFFFFu);
  dev.SetTexture(0, GfxTexture{});
  screen(88, 70, 108, 90, 0xFF808000u);
  dev.EndScene();

  std::vector<u32> pixels(kW * kH);
  EXPECT_EQ(dev.ReadPixels(0, 0, kW, kH, pixels.data()), 1);
  dev.ReleaseTexture(other);
  dev.ReleaseTexture(rt);
  dev.ReleaseTexture(checker);
  return pixels;
}

}  // namespace

TEST_F(GlDeviceTest, StatesSentOnlyWhenTheyChangeDrawTheSameAsStatesSentEveryTime) {
  const std::vector<u32> remembered = DrawEveryWay(*dev_, false);
  TearDown();
  SetUp();
  const std::vector<u32> sentAgain = DrawEveryWay(*dev_, true);
  ASSERT_EQ(remembered.size(), sentAgain.size());
  u32 differing = 0;
  for (size_t i = 0; i < remembered.size(); ++i) differing += remembered[i] != sentAgain[i] ? 1 : 0;
  EXPECT_EQ(differing, 0u);
  // The frame is not empty: every part of it left its colour.
  u32 lit = 0;
  for (u32 p : remembered) lit += p != kBlack ? 1 : 0;
  EXPECT_GT(lit, kW * kH / 8);
}

TEST_F(GlDeviceTest, ADrawThatChangesNothingSendsTheDrawAlone) {
  GfxVertexBuffer vb = dev_->CreateVertexBuffer(GfxVertexFormat::TransformedColorTex, 4);
  auto *v = static_cast<GfxVertexTL *>(dev_->LockVertexBuffer(vb, true));
  ASSERT_NE(v, nullptr);
  const GfxVertexTL corners[4] = {{0, 0, 0.5f, 1, kRed, 0, 0}, {20, 0, 0.5f, 1, kRed, 1, 0},
                                  {20, 20, 0.5f, 1, kRed, 1, 1}, {0, 20, 0.5f, 1, kRed, 0, 1}};
  std::copy(corners, corners + 4, v);
  ASSERT_EQ(dev_->UnlockVertexBuffer(vb), 1);
  GfxTexture a = dev_->CreateTexture(2, 2, 1, GfxFormat::A8R8G8B8);
  GfxTexture b = dev_->CreateTexture(2, 2, 1, GfxFormat::A8R8G8B8);
  ASSERT_EQ(dev_->BeginScene(), 1);
  dev_->SetTexture(0, a);
  ASSERT_EQ(dev_->DrawPrimitive(GfxPrimitive::TriangleFan, vb, 0, 2), 1);
  dev_->ResetStats();
  ASSERT_EQ(dev_->DrawPrimitive(GfxPrimitive::TriangleFan, vb, 0, 2), 1);
  EXPECT_EQ(dev_->GetStats().apiCalls, 1u);
  // Another texture: its unit and binding, and its filters the first time
  // it is used.
  dev_->SetTexture(0, b);
  dev_->ResetStats();
  ASSERT_EQ(dev_->DrawPrimitive(GfxPrimitive::TriangleFan, vb, 0, 2), 1);
  EXPECT_LE(dev_->GetStats().apiCalls, 5u);
  // Setting a state to the value it has sends nothing.
  dev_->SetRenderState(GfxRs::ZEnable, dev_->GetRenderState(GfxRs::ZEnable));
  dev_->SetTexture(0, b);
  dev_->ResetStats();
  ASSERT_EQ(dev_->DrawPrimitive(GfxPrimitive::TriangleFan, vb, 0, 2), 1);
  EXPECT_EQ(dev_->GetStats().apiCalls, 1u);
  dev_->EndScene();
  EXPECT_EQ(Pixel(5, 5), kBlack);  // the textures are transparent black: modulated to nothing
}

// Meshes kept in buffers on the device, drawn one after another and again:
// each draw takes its own vertices and its own faces. Both are squares; the
// left one's first face is its upper left half, the right one's its lower
// right half.
TEST_F(GlDeviceTest, MeshesInBuffersEachDrawTheirOwnFaces) {
  SetCamera();
  auto make = [&](f32 x0, f32 x1, u32 color, const u32 (&faces)[6], GfxVertexBuffer *vb, GfxIndexBuffer *ib) {
    *vb = dev_->CreateVertexBuffer(GfxVertexFormat::PositionColor, 4);
    *ib = dev_->CreateIndexBuffer(6);
    auto *v = static_cast<GfxVertexColor *>(dev_->LockVertexBuffer(*vb, false));
    u32 *idx = dev_->LockIndexBuffer(*ib);
    ASSERT_TRUE(v && idx);
    // Bottom left, top left, top right, bottom right.
    const GfxVertexColor corners[4] = {{x0, -2, 5, color}, {x0, 2, 5, color}, {x1, 2, 5, color}, {x1, -2, 5, color}};
    std::copy(corners, corners + 4, v);
    std::copy(faces, faces + 6, idx);
    ASSERT_EQ(dev_->UnlockVertexBuffer(*vb), 1);
    ASSERT_EQ(dev_->UnlockIndexBuffer(*ib), 1);
  };
  GfxVertexBuffer leftVb, rightVb;
  GfxIndexBuffer leftIb, rightIb;
  make(-5, -1, kRed, {0, 1, 2, 0, 2, 3}, &leftVb, &leftIb);
  make(1, 5, kGreen, {0, 2, 3, 0, 1, 2}, &rightVb, &rightIb);
  // Pixels well inside the upper left and lower right halves of each square.
  const u32 leftX = kW / 2 - 36, rightX = kW / 2 + 12, upper = kH / 2 - 12, lower = kH / 2 + 12;
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(dev_->BeginScene(), 1);
    dev_->Clear(kGfxClearTarget | kGfxClearZBuffer, kBlack, 1.0f, 0);
    ASSERT_EQ(dev_->DrawIndexedPrimitive(GfxPrimitive::TriangleList, leftVb, leftIb, 0, 1), 1);
    ASSERT_EQ(dev_->DrawIndexedPrimitive(GfxPrimitive::TriangleList, rightVb, rightIb, 0, 1), 1);
    dev_->EndScene();
    EXPECT_EQ(Pixel(leftX, upper), kRed) << frame;
    EXPECT_EQ(Pixel(leftX + 24, lower), kBlack) << frame;
    EXPECT_EQ(Pixel(rightX + 24, lower), kGreen) << frame;
    EXPECT_EQ(Pixel(rightX, upper), kBlack) << frame;
    dev_->Present();
  }
}

// The driver holds the texels (the device keeps no copy of them): what was
// written reads back as it was, and mip levels are built from it exactly as
// on a device that keeps its copy.
TEST_F(GlDeviceTest, TexelsReadBackFromTheDriverAndBuildTheSameMipLevels) {
  GfxTexture tex = dev_->CreateTexture(4, 2, 0, GfxFormat::A8R8G8B8);
  ASSERT_TRUE(tex);
  const u32 px[8] = {0xFF000000, 0xFF0000FF, 0x00000000, 0x00000000,
                     0xFF000000, 0xFF0000FF, 0x00000000, 0x00000000};
  ASSERT_EQ(dev_->WriteTexture(tex, 0, px, 0), 1);
  ASSERT_EQ(dev_->GenerateMipLevels(tex), 1);
  u32 level0[8] = {}, level1[2] = {};
  ASSERT_EQ(dev_->ReadTexture(tex, 0, level0), 1);
  EXPECT_TRUE(std::equal(px, px + 8, level0));
  ASSERT_EQ(dev_->ReadTexture(tex, 1, level1), 1);
  EXPECT_EQ(level1[0], 0xFF000080u);
  EXPECT_EQ(level1[1], 0x00000000u);

  GfxTexture glyphs = dev_->CreateTexture(2, 2, 2, GfxFormat::A4R4G4B4);
  const u16 g[4] = {0xF000, 0xFFFF, 0x0000, 0xF000};
  ASSERT_EQ(dev_->WriteTexture(glyphs, 0, g, 0), 1);
  ASSERT_EQ(dev_->GenerateMipLevels(glyphs), 1);
  u16 one = 0;
  ASSERT_EQ(dev_->ReadTexture(glyphs, 1, &one), 1);
  EXPECT_EQ(one, 0xB444);
  // A cube texture is made but never written: it reads as transparent black.
  GfxTexture cube = dev_->CreateCubeTexture(4);
  ASSERT_TRUE(cube);
  std::vector<u32> faces(4 * 4 * 6, 1);
  ASSERT_EQ(dev_->ReadTexture(cube, 0, faces.data()), 1);
  EXPECT_EQ(std::count(faces.begin(), faces.end(), 0u), static_cast<std::ptrdiff_t>(faces.size()));
}
