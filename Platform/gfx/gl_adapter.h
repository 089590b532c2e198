// GlAdapter: the display as SDL's video system sees it; its devices draw with
// OpenGL 2.1 (compatibility profile, fixed function) into a GameWindow.
#pragma once
#include <string>

#include "Platform/gfx/adapter.h"

class GlAdapter : public GfxAdapter {
 public:
  // Starts SDL video; check IsStarted before use.
  GlAdapter();
  ~GlAdapter() override;
  bool IsStarted() const { return started_; }

  GfxBackend GetBackend() const override { return GfxBackend::OpenGL; }
  const char *GetDescription() const override { return description_.c_str(); }
  int GetDesktopMode(GfxDisplayMode *out) override;
  u32 GetModeCount() override;
  int GetMode(u32 index, GfxDisplayMode *out) override;
  // What every OpenGL 2.1 device offers; the device reports its own on creation.
  int GetCaps(GfxCaps *out) override;
  int CheckDepthStencilFormat(GfxFormat backBuffer, GfxFormat depth) override;
  std::unique_ptr<GfxDevice> CreateDevice(const GfxPresentParams &params) override;

 private:
  bool started_ = false;
  std::string description_;
};
