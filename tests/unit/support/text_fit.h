// Where a text of the 2D layer ends when the game's font lays it out in a
// window of a given size, with nothing cut, and the window sizes a player
// can choose in the graphics options. A text that ends past its rectangle is
// drawn cut at the rectangle's edge.
#pragma once
#include <algorithm>
#include <vector>

#include "Engine/graphics/GraphicsConfig.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Font.h"

namespace fixture {

// The right end of the text's last glyph, in window widths.
inline f32 TextEnd(const GlyphTable &table, u32 width, u32 height, const C2dText &text) {
  const ScreenRect rect = text.GetRect();
  const ScreenRect anywhere{-10, 10, 10, -10};
  std::vector<TextQuad> quads;
  Cfont::LayoutText(table, static_cast<f32>(width), static_cast<f32>(height), rect.left, rect.top,
                    text.GetDrawWidth(), text.GetDrawHeight(), text.GetText(), anywhere, &quads);
  f32 end = rect.left;
  for (const TextQuad &q : quads) end = std::max(end, q.right / static_cast<f32>(width));
  return end;
}

// The window sizes of the graphics options, as the configuration file at
// `configPath` lists them; empty when it cannot be read.
inline std::vector<DisplayModeRow> OfferedWindowSizes(const char *configPath) {
  GraphicsConfig config;
  std::vector<DisplayModeRow> sizes;
  if (ReadGraphicsConfig(configPath, &config) != 1) return sizes;
  for (const DisplayModeRow &mode : config.modes)
    if (mode.width && mode.height) sizes.push_back(mode);
  return sizes;
}

}  // namespace fixture
