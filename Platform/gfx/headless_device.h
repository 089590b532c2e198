// HeadlessDevice: a device that keeps every state and resource but draws
// nothing. Clears fill the back buffer (or render target) it keeps in memory,
// draws are counted and, when logging is on, recorded; tests can make it
// report a lost device.
#pragma once
#include "Platform/gfx/device.h"

class HeadlessDevice : public GfxDevice {
 public:
  HeadlessDevice(u32 width, u32 height, const GfxCaps &caps);

  GfxDeviceStatus TestCooperativeLevel() override { return status_; }
  // What TestCooperativeLevel answers from now on.
  void SetStatus(GfxDeviceStatus status) { status_ = status; }

 protected:
  int OnClear(u32 flags, u32 argb, f32 z, u32 stencil) override;
  int OnCreateTexture(TextureObject &) override { return 1; }
  int OnWriteTexture(TextureObject &, u32) override { return 1; }
  void OnReleaseTexture(TextureObject &) override {}
  int OnReadRenderTarget(const TextureObject &t, std::vector<u8> &out) const override;
  int OnSetRenderTarget(const TextureObject *) override { return 1; }
  int OnDraw(const DrawCall &) override { return 1; }
  int OnReadPixels(u32 x, u32 y, u32 width, u32 height, u32 *out) override;

 private:
  GfxDeviceStatus status_ = GfxDeviceStatus::Ok;
  std::vector<u32> backBuffer_;
};
