// GlDevice: the device drawn with OpenGL 2.1's fixed-function pipeline.
//
// Where the engine's conventions and OpenGL's differ: matrices are loaded as
// they are (row vectors in row-major memory are OpenGL's column vectors);
// projections are followed by a depth remap from [0, 1] to [-1, 1]; front faces
// are clockwise; lights are placed through the view matrix current at the
// draw; ARGB texels and colours are handed over as BGRA bytes. Render targets
// are framebuffer objects drawn with a vertically flipped projection, so their
// row 0 is the top of the picture like every other texture's.
//
// What it costs: every state goes through a shadow of the context (GlState)
// and is sent only when it changes; vertex and index buffers live in OpenGL
// buffer objects, written when the engine has written them, so static
// geometry is handed over once; errors are looked for once a frame (after
// every call in debug builds).
#pragma once
#include "Platform/gfx/device.h"
#include "Platform/gfx/gl_state.h"

class GlDevice : public GfxDevice {
 public:
  // Makes an OpenGL context for the window; null when that fails.
  static std::unique_ptr<GlDevice> Create(const GfxPresentParams &params);
  ~GlDevice() override;

  // Lost for good once the window is gone: nothing more is drawn into it.
  GfxDeviceStatus TestCooperativeLevel() override;
  // The renderer's own name (e.g. "llvmpipe").
  const char *GetRendererName() const;
  // Forgets what the device believes the context holds, so the next draw
  // sends every state again (after anything touched the context behind the
  // device's back).
  void InvalidateStateShadow() { state_.Invalidate(); appliedSerial_ = appliedTransforms_ = appliedLightSerial_ = 0; }

 protected:
  int OnPresent() override;
  int OnClear(u32 flags, u32 argb, f32 z, u32 stencil) override;
  int OnCreateTexture(TextureObject &t) override;
  int OnWriteTexture(TextureObject &t, u32 level) override;
  void OnReleaseTexture(TextureObject &t) override;
  int OnReadRenderTarget(const TextureObject &t, std::vector<u8> &out) const override;
  int OnReadTexture(const TextureObject &t, u32 level, std::vector<u8> &out) const override;
  int OnSetRenderTarget(const TextureObject *target) override;
  int OnDraw(const DrawCall &call) override;
  void OnReleaseBuffer(BufferObject &b) override;
  int OnReadPixels(u32 x, u32 y, u32 width, u32 height, u32 *out) override;
  u32 TakeApiCalls() const override { return state_.TakeCalls(); }

 private:
  GlDevice(u32 w, u32 h, const GfxCaps &caps, GameWindow *window, void *context, bool bgraColors);
  void ApplyStates(GfxVertexFormat format);
  void ApplyTransforms(bool transformed);
  void ApplyLights();
  void ApplyStage(u32 stage);
  void ApplyViewport();
  // Hands the buffer's contents to OpenGL up to `entries` entries when the
  // engine wrote it since (binding it only then: the caller binds it for the
  // draw); 0 when the buffer object cannot be made.
  int Upload(BufferObject &b, u32 entries);
  int SetArrays(const DrawCall &call);
  // Colours of `count` vertices as OpenGL reads them (see bgraColors_).
  const u8 *ColorsFor(const u8 *vertices, u32 count, u32 stride, u32 offset);
  u32 TargetHeight() const;
  bool Flipped() const { return static_cast<bool>(renderTarget_); }

  GameWindow *window_ = nullptr;
  void *context_ = nullptr;
  // OpenGL reads ARGB colour words as they lie (BGRA byte order); without
  // that, colours are swizzled into a copy.
  bool bgraColors_ = false;
  mutable GlState state_;
  u32 appliedSerial_ = 0;
  u32 appliedTransforms_ = 0;
  u32 appliedLightSerial_ = 0;
  GfxVertexFormat appliedFormat_ = GfxVertexFormat::PositionColor;
  GfxTexture appliedTarget_;
  std::vector<u8> colorScratch_;
  u32 reportedErrors_ = 0;
};
