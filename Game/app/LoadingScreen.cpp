#include "Game/app/LoadingScreen.h"

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/2dText.h"

namespace {

constexpr int kEntries = 6;  // the title and five lines
C2dText *g_entries[kEntries] = {};
Cgraphics *g_owner = nullptr;

bool IsListed(Cgraphics *graphics, const C2dObject *element) {
  C2dLayers &layers = graphics->Get2dLayers();
  for (u32 i = 0; i < layers.Count(0); ++i)
    if (layers.At(0, i) == element) return true;
  return false;
}

// The texts stay in layer 0 from the first call on; they are made again only
// for another graphics system or when someone cleared the layer meanwhile.
bool EntriesReady(Cgraphics *graphics) {
  if (g_owner != graphics) return false;
  for (C2dText *entry : g_entries)
    if (!entry || !IsListed(graphics, entry)) return false;
  return true;
}

int CreateEntries(Cgraphics *graphics) {
  g_owner = graphics;
  const ScreenRect title{0.1f, 0.2f, 0.9f, 0.2f};  // top, bottom, right, left
  g_entries[0] = graphics->Create2dText(0, title, 0.1f, "LOADING BRINDLEMOOR", C2dText::kDrawNow);
  for (int i = 1; i < kEntries; ++i) {
    const f32 top = 0.3f + 0.1f * static_cast<f32>(i);
    g_entries[i] = graphics->Create2dText(0, ScreenRect{top, top + 0.05f, 0.9f, 0.33f}, 0.05f, "aa",
                                          C2dText::kDrawNow);
  }
  for (C2dText *entry : g_entries) {
    if (!entry) return 0;
    entry->SetColor(175, 255, 0);
    entry->SetVisible(0);
  }
  g_entries[0]->SetVisible(1);
  return 1;
}

}  // namespace

int ShowLoadingScreen(Cgraphics *graphics, int line, const char *text) {
  if (!graphics || line < 0 || line >= kEntries || !text) return 0;
  if (!EntriesReady(graphics) && !CreateEntries(graphics)) return 0;
  g_entries[line]->SetText(text);
  for (int i = 0; i <= line; ++i) g_entries[i]->SetVisible(1);
  graphics->RenderLoadingFrame();
  for (C2dText *entry : g_entries) entry->SetVisible(0);
  return 1;
}
