// GlDevice: the device drawn with OpenGL 2.1's fixed-function pipeline.
//
// Where the engine's conventions and OpenGL's differ: matrices are loaded as
// they are (row vectors in row-major memory are OpenGL's column vectors);
// projections are followed by a depth remap from [0, 1] to [-1, 1]; front faces
// are clockwise; lights are placed through the view matrix current at the
// draw; ARGB texels and colours are handed over as BGRA bytes. Render targets
// are framebuffer objects drawn with a vertically flipped projection, so their
// row 0 is the top of the picture like every other texture's.
#pragma once
#include "Platform/gfx/device.h"

class GlDevice : public GfxDevice {
 public:
  // Makes an OpenGL context for the window; null when that fails.
  static std::unique_ptr<GlDevice> Create(const GfxPresentParams &params);
  ~GlDevice() override;

  GfxDeviceStatus TestCooperativeLevel() override { return GfxDeviceStatus::Ok; }
  // The renderer's own name (e.g. "llvmpipe").
  const char *GetRendererName() const;

 protected:
  int OnPresent() override;
  int OnClear(u32 flags, u32 argb, f32 z, u32 stencil) override;
  int OnCreateTexture(TextureObject &t) override;
  int OnWriteTexture(TextureObject &t, u32 level) override;
  void OnReleaseTexture(TextureObject &t) override;
  int OnReadRenderTarget(const TextureObject &t, std::vector<u8> &out) const override;
  int OnSetRenderTarget(const TextureObject *target) override;
  int OnDraw(const DrawCall &call) override;
  int OnReadPixels(u32 x, u32 y, u32 width, u32 height, u32 *out) override;
  u32 TakeApiCalls() const override;

 private:
  GlDevice(u32 w, u32 h, const GfxCaps &caps, void *window, void *context);
  void ApplyStates(GfxVertexFormat format);
  void ApplyLights();
  void ApplyStage(u32 stage);
  void ApplyViewport();
  u32 TargetHeight() const;
  bool Flipped() const { return static_cast<bool>(renderTarget_); }

  void *window_ = nullptr;
  void *context_ = nullptr;
  u32 appliedSerial_ = 0;
  u32 appliedLightSerial_ = 0;
  GfxVertexFormat appliedFormat_ = GfxVertexFormat::PositionColor;
  std::vector<u8> colorScratch_;
};
