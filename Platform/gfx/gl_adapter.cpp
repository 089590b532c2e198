/*
 * Reports display 0's modes and fixed capabilities through SDL video, and creates OpenGL devices.
 * The constructor tries to start video once, and every query and CreateDevice return 0, no modes
 * or null when that failed. SDL mode records are translated by FromSdl.
 */
#include "Platform/gfx/gl_adapter.h"

#include <SDL.h>

#include "Platform/gfx/gl_device.h"
#include "Platform/window.h"

namespace {

// An unknown refresh (0 or less) is reported as 60; 24 or more bits per pixel maps to X8R8G8B8,
// anything less (a 16-bit mode, say) to R5G6B5.
GfxDisplayMode FromSdl(const SDL_DisplayMode &m) {
  GfxDisplayMode out;
  out.width = static_cast<u32>(m.w);
  out.height = static_cast<u32>(m.h);
  out.refresh = static_cast<u32>(m.refresh_rate > 0 ? m.refresh_rate : 60);
  out.format = SDL_BITSPERPIXEL(m.format) >= 24 ? GfxFormat::X8R8G8B8 : GfxFormat::R5G6B5;
  return out;
}

}  // namespace

GlAdapter::GlAdapter() {
  // A nonzero result from StartVideo counts as started; started_ gates every other method.
  started_ = StartVideo() != 0;
  const char *driver = started_ ? SDL_GetCurrentVideoDriver() : nullptr;
  description_ = std::string("OpenGL 2.1 on SDL video (") + (driver ? driver : "not started") + ")";
}

GlAdapter::~GlAdapter() = default;

int GlAdapter::GetDesktopMode(GfxDisplayMode *out) {
  SDL_DisplayMode m{};
  if (!started_ || !out || SDL_GetDesktopDisplayMode(0, &m) != 0) return 0;
  *out = FromSdl(m);
  return 1;
}

u32 GlAdapter::GetModeCount() {
  if (!started_) return 0;
  int n = SDL_GetNumDisplayModes(0);
  // A negative count (an SDL error) reads as no modes.
  return n > 0 ? static_cast<u32>(n) : 0;
}

int GlAdapter::GetMode(u32 index, GfxDisplayMode *out) {
  SDL_DisplayMode m{};
  if (!started_ || !out || SDL_GetDisplayMode(0, static_cast<int>(index), &m) != 0) return 0;
  *out = FromSdl(m);
  return 1;
}

int GlAdapter::GetCaps(GfxCaps *out) {
  if (!started_ || !out) return 0;
  // Fixed values, not queried from the driver.
  out->maxActiveLights = 8;
  out->maxTextureWidth = 2048;
  out->alphaCmpGreaterEqual = true;
  out->hardware = true;
  return 1;
}

int GlAdapter::CheckDepthStencilFormat(GfxFormat /*backBuffer*/, GfxFormat depth) {
  // Every window is opened with a 24-bit depth and 8-bit stencil buffer.
  return started_ && depth == GfxFormat::D24S8 ? 1 : 0;
}

std::unique_ptr<GfxDevice> GlAdapter::CreateDevice(const GfxPresentParams &params) {
  if (!started_) return nullptr;
  return GlDevice::Create(params);
}
