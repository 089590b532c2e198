// The OpenGL device against what the engine expects of a Direct3D-style
// device: pictures are read back and checked where a player would look.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/gfx/adapter.h"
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
