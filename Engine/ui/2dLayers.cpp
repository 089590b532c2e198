/*
 * Holds each layer's element list and gives elements what they draw with: the device, the display
 * size in pixels, the texture finders and the font. Create2dGraphic and Create2dText allocate an
 * element and append it with Add, and from then on the list owns it. Remove and Clear release and
 * delete elements. Draw renders a list by index from last to first. InvalidateAll and RestoreAll
 * pass device loss and rebuild to every element, and Sort or PlaceByDepth reorder a list by depth.
 */
#include "Engine/ui/2dLayers.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Font.h"
#include "Platform/messagebox.h"

C2dLayers::C2dLayers() = default;

// Elements are deleted while this object is still whole, since a graphic's release asks its owner
// for the device.
C2dLayers::~C2dLayers() {
  ClearAll();
  DeleteFont();
}

// The size is kept as floats because graphics multiply their screen fractions by it: a width of
// 0.5 on an 800-pixel screen is 400 pixels.
void C2dLayers::SetDevice(GfxDevice *dev, u32 width, u32 height) {
  device = dev;
  screenWidth = static_cast<f32>(width);
  screenHeight = static_cast<f32>(height);
}

void C2dLayers::SetTextureSources(TextureFinder textures, RenderTargetFinder renderTargets) {
  findTexture = std::move(textures);
  findRenderTarget = std::move(renderTargets);
}

GfxTexture C2dLayers::FindTexture(const char *name, int list) const {
  return findTexture && name ? findTexture(name, list) : GfxTexture{};
}

GfxTexture C2dLayers::GetRenderTargetTexture(int slot) const {
  return findRenderTarget ? findRenderTarget(slot) : GfxTexture{};
}

int C2dLayers::CreateFont(const char *faceName, u32 pointSize) {
  // The earlier font is deleted first, so after any failure below GetFont returns null rather than
  // the old font.
  DeleteFont();
  if (!device) return 0;
  font = new (std::nothrow) Cfont(faceName, pointSize);
  if (!font) {
    ShowMessageBox("Out Of Memory", "ERROR");
    return 0;
  }
  if (!font->CreateDeviceObjects(device)) {
    DeleteFont();
    return 0;
  }
  return 1;
}

void C2dLayers::DeleteFont() {
  delete font;
  font = nullptr;
}

C2dGraphic *C2dLayers::Create2dGraphic(int layer, f32 w, f32 h, f32 x, f32 y) {
  if (!IsLayer(layer)) return nullptr;
  C2dGraphic *graphic = new (std::nothrow) C2dGraphic(this, static_cast<u8>(layer));
  if (!graphic) {
    ShowMessageBox("Out of Memory", "ERROR");
    return nullptr;
  }
  // A graphic without its vertex buffer could never draw: it is not listed.
  if (!graphic->Init(w, h, x, y)) {
    graphic->ReleaseDeviceObjects();
    delete graphic;
    return nullptr;
  }
  Add(layer, graphic);
  return graphic;
}

C2dText *C2dLayers::Create2dText(int layer, const ScreenRect &rect, f32 textWidthToHeight,
                                  const char *text, u8 mode) {
  if (!IsLayer(layer)) return nullptr;
  C2dText *element = new (std::nothrow) C2dText(this, static_cast<u8>(layer), rect, textWidthToHeight, text, mode);
  if (!element) {
    ShowMessageBox("Out Of Memory", "ERROR");
    return nullptr;
  }
  Add(layer, element);
  return element;
}

int C2dLayers::Add(int layer, C2dObject *element) {
  if (!IsLayer(layer) || !element) return 0;
  lists[layer].push_back(element);
  return 1;
}

int C2dLayers::Remove(C2dObject *element, int layer) {
  if (!IsLayer(layer)) return 0;
  std::vector<C2dObject *> &list = lists[layer];
  auto it = std::find(list.begin(), list.end(), element);
  if (it == list.end()) return 0;
  list.erase(it);
  // The element leaves the list before it is deleted, so the list never holds a freed pointer. An
  // element the layer does not hold is not deleted.
  element->ReleaseDeviceObjects();
  delete element;
  return 1;
}

int C2dLayers::Clear(int layer) {
  if (!IsLayer(layer)) return 0;
  // Unlinked first, so nothing reaches an element while it is being deleted.
  std::vector<C2dObject *> doomed;
  doomed.swap(lists[layer]);
  for (C2dObject *element : doomed) {
    element->ReleaseDeviceObjects();
    delete element;
  }
  return 1;
}

void C2dLayers::ClearAll() {
  Clear(0);
  Clear(1);
}

void C2dLayers::Sort(int layer) {
  if (!IsLayer(layer)) return;
  std::stable_sort(lists[layer].begin(), lists[layer].end(),
                   [](const C2dObject *a, const C2dObject *b) { return a->GetDepth() < b->GetDepth(); });
}

int C2dLayers::PlaceByDepth(C2dObject *element, int layer) {
  if (!IsLayer(layer) || !element) return 0;
  std::vector<C2dObject *> &list = lists[layer];
  // A new element is at the end: look there first.
  auto at = std::find(list.rbegin(), list.rend(), element);
  if (at == list.rend()) return 0;
  const auto from = std::prev(at.base());
  const f32 depth = element->GetDepth();
  const auto to = std::find_if(list.begin(), from, [depth](const C2dObject *e) { return e->GetDepth() > depth; });
  // Example: with depths 1, 3, 5, 2 and the element of depth 2 last, the first deeper element is 3
  // at index 1, and the rotation makes the list 1, 2, 3, 5. When nothing before the element is
  // deeper, to equals from and nothing moves.
  std::rotate(to, from, std::next(from));
  return 1;
}

int C2dLayers::Draw(int layer) {
  if (!IsLayer(layer)) return 0;
  const std::vector<C2dObject *> &list = lists[layer];
  int faces = 0;
  // Counting down with i-- > 0 visits the last index first, and on an empty list it runs no pass
  // and does not wrap the unsigned index.
  for (size_t i = list.size(); i-- > 0;) faces += list[i]->Render();
  return faces;
}

int C2dLayers::DrawQueuedText() { return font ? font->FlushText() : 1; }

void C2dLayers::InvalidateAll() {
  for (std::vector<C2dObject *> &list : lists)
    for (C2dObject *element : list) element->Invalidate();
}

void C2dLayers::RestoreAll() {
  for (std::vector<C2dObject *> &list : lists)
    for (C2dObject *element : list) element->Restore();
}

u32 C2dLayers::Count(int layer) const {
  return IsLayer(layer) ? static_cast<u32>(lists[layer].size()) : 0;
}

C2dObject *C2dLayers::At(int layer, u32 index) const {
  if (!IsLayer(layer) || index >= lists[layer].size()) return nullptr;
  return lists[layer][index];
}
