// HeadlessAdapter: an adapter without a display, for tests and for running the
// game's logic where no window can open. Its modes and capabilities are what
// its creator gives it; its devices are HeadlessDevice.
#pragma once
#include <string>
#include <vector>

#include "Platform/gfx/adapter.h"

class HeadlessAdapter : public GfxAdapter {
 public:
  // A desktop of 1280 x 1024 at 60 Hz (32-bit) offering the usual modes.
  HeadlessAdapter();
  HeadlessAdapter(const GfxDisplayMode &desktop, std::vector<GfxDisplayMode> modes, const GfxCaps &caps);

  GfxBackend GetBackend() const override { return GfxBackend::Headless; }
  const char *GetDescription() const override { return "headless (no display)"; }
  int GetDesktopMode(GfxDisplayMode *out) override;
  u32 GetModeCount() override { return static_cast<u32>(modes_.size()); }
  int GetMode(u32 index, GfxDisplayMode *out) override;
  int GetCaps(GfxCaps *out) override;
  int CheckDepthStencilFormat(GfxFormat backBuffer, GfxFormat depth) override;
  std::unique_ptr<GfxDevice> CreateDevice(const GfxPresentParams &params) override;

  // Makes the next CreateDevice fail (tests of start-up and rebuild failures).
  void SetCreateDeviceFails(bool fails) { createFails_ = fails; }

 private:
  GfxDisplayMode desktop_;
  std::vector<GfxDisplayMode> modes_;
  GfxCaps caps_;
  bool createFails_ = false;
};
