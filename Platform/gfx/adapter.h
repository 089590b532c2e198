// GfxAdapter: the display adapter and the factory of its device (in place of
// the graphics runtime's top-level object). It answers what the graphics
// system asks before it opens a device: the desktop mode, the modes the
// display offers, the device's capabilities and depth formats.
//
// Two back ends: OpenGL (SDL video, an OpenGL 2.1 compatibility context) and
// headless (no display; a list of modes given by its creator). The code that
// builds the graphics system chooses one explicitly.
#pragma once
#include <memory>

#include "Platform/gfx/device.h"

enum class GfxBackend { OpenGL, Headless };

class GfxAdapter {
 public:
  virtual ~GfxAdapter();

  virtual GfxBackend GetBackend() const = 0;
  // A one-line description of the adapter (driver and renderer).
  virtual const char *GetDescription() const = 0;
  virtual int GetDesktopMode(GfxDisplayMode *out) = 0;
  virtual u32 GetModeCount() = 0;
  virtual int GetMode(u32 index, GfxDisplayMode *out) = 0;
  // Capabilities of the device this adapter would create.
  virtual int GetCaps(GfxCaps *out) = 0;
  // 1 when `depth` can serve as depth-stencil buffer with that back-buffer format.
  virtual int CheckDepthStencilFormat(GfxFormat backBuffer, GfxFormat depth) = 0;
  // Null on failure.
  virtual std::unique_ptr<GfxDevice> CreateDevice(const GfxPresentParams &params) = 0;
};

// Null when the back end cannot start (for OpenGL: SDL video does not start).
std::unique_ptr<GfxAdapter> CreateGfxAdapter(GfxBackend backend);
