// C2dLayers: the graphics system's 2D layer: its two element lists, the text
// font, and what the elements need to reach the device.
//
// Every 2D element lives in layer 0 or layer 1 and is owned by its list from
// its creation until it is removed or the list is cleared. A list is kept in
// ascending depth only when someone asks for a sort: a new element goes to the
// end whatever its depth. Drawing walks a list from its last element to its
// first, so after a sort the element with the smallest depth is drawn last, on
// top. The frame draws layer 1 before layer 0, so layer 0 covers layer 1, and
// the queued text after both.
//
// The graphics system hands this object the device and the display size (at
// start-up and after every device rebuild) and the two ways textures are found
// by name: a texture list, or one of the off-screen render targets.
#pragma once
#include <functional>
#include <vector>

#include "Engine/ui/2dObject.h"
#include "Platform/gfx/device.h"
#include "Platform/types.h"

class C2dGraphic;
class C2dText;
class Cfont;

class C2dLayers {
 public:
  static constexpr int kLayerCount = 2;

  // The texture of that name in texture list `list`; none when absent.
  using TextureFinder = std::function<GfxTexture(const char *name, int list)>;
  // The texture of off-screen render target `slot`; none when there is none.
  using RenderTargetFinder = std::function<GfxTexture(int slot)>;

  C2dLayers();
  ~C2dLayers();
  C2dLayers(const C2dLayers &) = delete;
  C2dLayers &operator=(const C2dLayers &) = delete;

  static bool IsLayer(int layer) { return layer == 0 || layer == 1; }

  // ---- What the elements draw with ------------------------------------------
  // The device and the display mode's size in pixels. Null while there is no device.
  void SetDevice(GfxDevice *device, u32 screenWidth, u32 screenHeight);
  GfxDevice *GetDevice() const { return device; }
  f32 GetScreenWidth() const { return screenWidth; }
  f32 GetScreenHeight() const { return screenHeight; }
  void SetTextureSources(TextureFinder textures, RenderTargetFinder renderTargets);
  GfxTexture FindTexture(const char *name, int list) const;
  GfxTexture GetRenderTargetTexture(int slot) const;

  // ---- The font --------------------------------------------------------------
  // Makes the one font on the current device ("Out Of Memory" when it cannot
  // be allocated). Returns 0 when there is no device or the face fails.
  int CreateFont(const char *faceName, u32 pointSize);
  void DeleteFont();
  Cfont *GetFont() const { return font; }

  // ---- Elements ----------------------------------------------------------------
  // A textured quad of size w x h at (x, y), appended to the end of the layer.
  // Null for a layer other than 0 or 1, or when it cannot be built.
  C2dGraphic *Create2dGraphic(int layer, f32 w, f32 h, f32 x, f32 y);
  // A line of text in `rect`, appended to the end of the layer; mode 0 draws in
  // the layer's depth order, 1 queues it over everything. Null for a bad layer.
  C2dText *Create2dText(int layer, const ScreenRect &rect, f32 textWidthToHeight, const char *text,
                        u8 mode);

  // Releases, deletes and unlinks the element (of any kind). Returns 0 when the
  // layer is empty or does not hold it.
  int Remove(C2dObject *element, int layer);
  // Releases and deletes every element of the layer.
  int Clear(int layer);
  // Layer 0, then layer 1.
  void ClearAll();

  // Stable sort by ascending depth: elements of equal depth keep their order.
  void Sort(int layer);
  // Moves one element of the layer to just before the first element deeper
  // than it, so it is drawn over every deeper element whatever their order,
  // without sorting the rest: for a layer that gains elements often. In a
  // sorted layer it lands where a sort would put it. Returns 0 when the layer
  // does not hold the element.
  int PlaceByDepth(C2dObject *element, int layer);
  // Renders the layer from its last element to its first; returns the sum of
  // the triangle counts the elements report (a failed element reports -1).
  int Draw(int layer);
  // Draws the queued text over everything and empties the queue.
  int DrawQueuedText();

  // Device lost / rebuilt: passed on to every element of both layers.
  void InvalidateAll();
  void RestoreAll();

  u32 Count(int layer) const;
  // The element at `index` of the layer in list order, or null.
  C2dObject *At(int layer, u32 index) const;

 private:
  int Add(int layer, C2dObject *element);

  std::vector<C2dObject *> lists[kLayerCount];
  GfxDevice *device = nullptr;
  f32 screenWidth = 0, screenHeight = 0;
  TextureFinder findTexture;
  RenderTargetFinder findRenderTarget;
  Cfont *font = nullptr;
};
