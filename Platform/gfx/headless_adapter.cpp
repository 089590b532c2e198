/*
 * An adapter with a fixed desktop, mode list and set of capabilities that hands out HeadlessDevice
 * instances sized from the present parameters.
 */
#include "Platform/gfx/headless_adapter.h"

#include "Platform/gfx/headless_device.h"

namespace {

// Fields not set here keep the defaults of GfxCaps itself.
GfxCaps DefaultCaps() {
  GfxCaps caps;
  caps.maxActiveLights = 8;
  caps.maxTextureWidth = 4096;
  caps.alphaCmpGreaterEqual = true;
  caps.hardware = true;
  return caps;
}

}  // namespace

HeadlessAdapter::HeadlessAdapter() : caps_(DefaultCaps()) {
  desktop_ = {1280, 1024, 60, GfxFormat::X8R8G8B8};
  // Each size is offered twice, in X8R8G8B8 and in R5G6B5, all at 60 Hz, which gives ten modes.
  const u32 sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}};
  for (const auto &s : sizes) {
    modes_.push_back({s[0], s[1], 60, GfxFormat::X8R8G8B8});
    modes_.push_back({s[0], s[1], 60, GfxFormat::R5G6B5});
  }
}

HeadlessAdapter::HeadlessAdapter(const GfxDisplayMode &desktop, std::vector<GfxDisplayMode> modes,
                                 const GfxCaps &caps)
    : desktop_(desktop), modes_(std::move(modes)), caps_(caps) {}

int HeadlessAdapter::GetDesktopMode(GfxDisplayMode *out) {
  if (!out) return 0;
  *out = desktop_;
  return 1;
}

int HeadlessAdapter::GetMode(u32 index, GfxDisplayMode *out) {
  // A null out, or an index at or past the mode count, returns 0 and writes nothing.
  if (!out || index >= modes_.size()) return 0;
  *out = modes_[index];
  return 1;
}

int HeadlessAdapter::GetCaps(GfxCaps *out) {
  if (!out) return 0;
  *out = caps_;
  return 1;
}

int HeadlessAdapter::CheckDepthStencilFormat(GfxFormat /*backBuffer*/, GfxFormat depth) {
  // Only D24S8 is accepted, whatever the back-buffer format is.
  return depth == GfxFormat::D24S8 ? 1 : 0;
}

std::unique_ptr<GfxDevice> HeadlessAdapter::CreateDevice(const GfxPresentParams &params) {
  // The flag is not cleared here, so every call fails for as long as it stays set.
  if (createFails_) return nullptr;
  // A zero width or height takes the desktop's value; for example 0 x 0 becomes 1280 x 1024 with
  // the default desktop.
  u32 w = params.width ? params.width : desktop_.width;
  u32 h = params.height ? params.height : desktop_.height;
  return std::make_unique<HeadlessDevice>(w, h, caps_);
}
