// Cgraphics: the 2D layer, the font and the software cursor.
#include <cfloat>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Font.h"

// The 2D layer gets the display mode's pixel size and two look-up callbacks that capture this, so
// it reaches the texture lists and the render-target slots through this object; Attach2dLayer has
// to run again after every new device.
void Cgraphics::Attach2dLayer() {
  DisplayModeRow mode;
  GetDisplayMode(&mode);
  layers2d.SetDevice(device.get(), mode.width, mode.height);
  layers2d.SetTextureSources([this](const char *name, int list) { return textures.GetTexture(name, list); },
                             [this](int slot) {
                               // A negative slot gives an empty texture here instead of being cast
                               // to a huge unsigned index.
                               return slot >= 0 ? GetRenderTargetTexture(static_cast<u32>(slot)) : GfxTexture{};
                             });
}

void Cgraphics::Detach2dLayer() {
  // The font and the elements' device objects go while the layer still holds the old device; only
  // then is the device taken away.
  layers2d.DeleteFont();
  layers2d.InvalidateAll();
  layers2d.SetDevice(nullptr, 0, 0);
}

C2dGraphic *Cgraphics::Create2dGraphic(i32 layer, f32 w, f32 h, f32 x, f32 y) {
  return layers2d.Create2dGraphic(layer, w, h, x, y);
}

C2dText *Cgraphics::Create2dText(i32 layer, const ScreenRect &rect, f32 textWidthToHeight, const char *text,
                                 u8 mode) {
  return layers2d.Create2dText(layer, rect, textWidthToHeight, text, mode);
}

u32 Cgraphics::Remove2dGraphic(C2dObject *element, i32 layer) {
  // The cursor pointer is dropped before the element goes, so later cursor calls never touch a
  // removed element.
  if (element && element == cursorGraphic) cursorGraphic = nullptr;
  return static_cast<u32>(layers2d.Remove(element, layer));
}

u32 Cgraphics::Remove2dText(C2dObject *element, i32 layer) { return Remove2dGraphic(element, layer); }

u32 Cgraphics::Clear2dLayer(i32 layer) {
  // The cursor lives in layer 0, so clearing that layer removes it too.
  if (layer == 0) cursorGraphic = nullptr;
  return static_cast<u32>(layers2d.Clear(layer));
}

void Cgraphics::Clear2dLayers() {
  Clear2dLayer(0);
  Clear2dLayer(1);
}

void Cgraphics::SortLayer(i32 layer) { layers2d.Sort(layer); }

// The layer's draw count goes into facesDrawn; AddFaces ignores a negative count.
void Cgraphics::Draw2dLayer0() { AddFaces(layers2d.Draw(0)); }

void Cgraphics::Draw2dLayer1() { AddFaces(layers2d.Draw(1)); }

u32 Cgraphics::CreateFont(const char *faceName, u32 pointSize) {
  return static_cast<u32>(layers2d.CreateFont(faceName, pointSize));
}

u32 Cgraphics::CreateCursor(f32 width, f32 height, const char *textureName) {
  // A second cursor replaces the first instead of adding another graphic.
  if (cursorGraphic) Remove2dGraphic(cursorGraphic, 0);
  cursorGraphic = layers2d.Create2dGraphic(0, width, height, 0, 0);
  if (!cursorGraphic) return 0;
  cursorGraphic->SetTexture(textureName, 0, 0);
  // In front of everything else of the layer, whatever depth they choose.
  cursorGraphic->SetDepth(-FLT_MAX, 1);
  return 1;
}

void Cgraphics::SetCursorPosition(i32 x, i32 y) {
  if (!cursorGraphic) return;
  DisplayModeRow mode;
  GetDisplayMode(&mode);
  // Without a display size there is nothing to divide by, so the cursor stays where it was.
  if (mode.width == 0 || mode.height == 0) return;
  // The position is handed over as a fraction of the display: x 400 on an 800-pixel-wide mode
  // gives 0.5.
  cursorGraphic->SetPosition(static_cast<f32>(x) / static_cast<f32>(mode.width),
                             static_cast<f32>(y) / static_cast<f32>(mode.height));
}

void Cgraphics::ShowCursor(u8 flag) {
  if (cursorGraphic) cursorGraphic->SetVisible(flag);
}
