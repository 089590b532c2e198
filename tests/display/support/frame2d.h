// One frame of the 2D layer the way the game draws it (layer 1, layer 0,
// then the queued text, with blending on and depth testing off), read back
// as ARGB pixels, top row first.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Engine/ui/2dLayers.h"
#include "Platform/gfx/adapter.h"
#include "Platform/gfx/device.h"
#include "Platform/window.h"

namespace fixture {

inline void Draw2dFrame(GfxDevice &d, C2dLayers &layers, u32 width, u32 height, std::vector<u32> *pixels) {
  d.SetRenderState(GfxRs::AlphaBlendEnable, 1);
  d.SetRenderState(GfxRs::SrcBlend, static_cast<u32>(GfxBlend::SrcAlpha));
  d.SetRenderState(GfxRs::DestBlend, static_cast<u32>(GfxBlend::InvSrcAlpha));
  d.SetRenderState(GfxRs::ZEnable, 0);
  d.SetRenderState(GfxRs::Lighting, 0);
  d.SetTextureStageState(0, GfxTss::MagFilter, static_cast<u32>(GfxFilter::Linear));
  d.SetTextureStageState(0, GfxTss::MinFilter, static_cast<u32>(GfxFilter::Linear));
  d.SetTextureStageState(0, GfxTss::ColorOp, static_cast<u32>(GfxTop::SelectArg1));
  d.SetTextureStageState(0, GfxTss::ColorArg1, static_cast<u32>(GfxTa::Texture));
  d.SetTextureStageState(0, GfxTss::ColorArg2, static_cast<u32>(GfxTa::Diffuse));
  d.SetTextureStageState(0, GfxTss::AlphaOp, static_cast<u32>(GfxTop::SelectArg1));
  ASSERT_EQ(d.BeginScene(), 1);
  ASSERT_EQ(d.Clear(kGfxClearTarget | kGfxClearZBuffer, 0xFF000000u, 1.0f, 0), 1);
  layers.Draw(1);
  layers.Draw(0);
  layers.DrawQueuedText();
  ASSERT_EQ(d.EndScene(), 1);
  pixels->assign(static_cast<size_t>(width) * height, 0);
  ASSERT_EQ(d.ReadPixels(0, 0, width, height, pixels->data()), 1);
}

// A small OpenGL window with a 2D layer on its device, for the tests of the
// 2D layer and the menu widgets: open it in SetUp, draw, read pixels back.
class Gl2dWindowTest : public ::testing::Test {
 protected:
  static constexpr u32 kWidth = 320, kHeight = 240;

  void OpenWindow(const char *title) {
    window = GameWindow::Create(title, kWidth, kHeight, false);
    ASSERT_NE(window, nullptr) << "no window (is DISPLAY set?)";
    adapter = CreateGfxAdapter(GfxBackend::OpenGL);
    ASSERT_NE(adapter, nullptr);
    GfxPresentParams params;
    params.window = window.get();
    params.width = kWidth;
    params.height = kHeight;
    device = adapter->CreateDevice(params);
    ASSERT_NE(device, nullptr);
    layers.SetDevice(device.get(), kWidth, kHeight);
  }
  // Textures the test made go first (`release`), then the layer, the device
  // and the window.
  template <typename Release>
  void CloseWindow(Release release) {
    layers.ClearAll();
    layers.DeleteFont();
    layers.SetDevice(nullptr, 0, 0);
    if (device) release(*device);
    device.reset();
    adapter.reset();
    window.reset();
  }

  void DrawFrame() { Draw2dFrame(*device, layers, kWidth, kHeight, &pixels); }
  // RGB of the pixel at a screen fraction of the last frame.
  u32 At(f32 fx, f32 fy) const {
    const u32 x = static_cast<u32>(fx * kWidth), y = static_cast<u32>(fy * kHeight);
    return pixels[static_cast<size_t>(y) * kWidth + x] & 0x00FFFFFFu;
  }

  std::unique_ptr<GameWindow> window;
  std::unique_ptr<GfxAdapter> adapter;
  std::unique_ptr<GfxDevice> device;
  C2dLayers layers;
  std::vector<u32> pixels;
};

}  // namespace fixture
