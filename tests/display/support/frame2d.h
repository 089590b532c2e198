// One frame of the 2D layer the way the game draws it (layer 1, layer 0,
// then the queued text, with blending on and depth testing off), read back
// as ARGB pixels, top row first.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "Engine/ui/2dLayers.h"
#include "Platform/gfx/device.h"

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

}  // namespace fixture
