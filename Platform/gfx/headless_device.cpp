/*
 * Gives HeadlessDevice a back buffer of 32-bit pixels in memory, along with the clear and read
 * paths that use it. When FindTexture finds the current render target, those paths use level 0 of
 * that texture instead. Either surface is addressed row by row, with its own width as the pitch.
 */
#include "Platform/gfx/headless_device.h"

#include <algorithm>

HeadlessDevice::HeadlessDevice(u32 width, u32 height, const GfxCaps &caps)
    : GfxDevice(width, height, caps), backBuffer_(static_cast<size_t>(width) * height, 0) {}

int HeadlessDevice::OnClear(u32 flags, u32 argb, f32 /*z*/, u32 /*stencil*/) {
  if (!(flags & kGfxClearTarget)) return 1;
  // Only the colour is kept: there is no rasteriser that would read depth.
  u32 *pixels = backBuffer_.data();
  u32 pitch = backWidth_;
  // Level 0 texels are read as u32 words, one per texel, and the level's width serves as the row
  // pitch.
  if (TextureObject *t = FindTexture(renderTarget_)) {
    pixels = reinterpret_cast<u32 *>(t->levels[0].texels.data());
    pitch = t->levels[0].width;
  }
  // Only the viewport rectangle is filled, row by row; for example a 100 x 50 viewport at (10, 20)
  // fills 100 pixels in each of rows 20 to 69.
  for (u32 y = viewport_.y; y < viewport_.y + viewport_.height; ++y) {
    std::fill(pixels + static_cast<size_t>(y) * pitch + viewport_.x,
              pixels + static_cast<size_t>(y) * pitch + viewport_.x + viewport_.width, argb);
  }
  return 1;
}

int HeadlessDevice::OnReadRenderTarget(const TextureObject &t, std::vector<u8> &out) const {
  // Copies every texel of level 0, regardless of the viewport.
  out = t.levels[0].texels;
  return 1;
}

int HeadlessDevice::OnReadPixels(u32 x, u32 y, u32 width, u32 height, u32 *out) {
  const u32 *pixels = backBuffer_.data();
  u32 pitch = backWidth_;
  if (const TextureObject *t = FindTexture(renderTarget_)) {
    pixels = reinterpret_cast<const u32 *>(t->levels[0].texels.data());
    pitch = t->levels[0].width;
  }
  for (u32 row = 0; row < height; ++row) {
    const u32 *src = pixels + static_cast<size_t>(y + row) * pitch + x;
    // Rows are packed into out with no padding. For example, with x = 2, y = 1 and width 3, output
    // row 1 is read from source row 2 starting at column 2 and is written from out[3].
    std::copy(src, src + width, out + static_cast<size_t>(row) * width);
  }
  return 1;
}
