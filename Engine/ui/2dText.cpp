/*
 * Keeps one line of text in a 64-byte buffer, with a colour, a mode and a glyph size derived from
 * its rectangle. Render passes the text, the colour and its own rectangle as the clip to the
 * owner's font. Depending on the mode, the font draws it at once or queues it. Widths are the sum
 * of the font's per-character widths at the current draw width.
 */
#include "Engine/ui/2dText.h"

#include <cstdarg>
#include <cstdio>

#include "Engine/ui/2dLayers.h"
#include "Engine/ui/Font.h"

C2dText::C2dText(C2dLayers *owner_, u8 layer_, const ScreenRect &rect, f32 ratio, const char *initial,
                 u8 mode_)
    : owner(owner_), layer(layer_), textWidthToHeight(ratio), mode(mode_) {
  SetText(initial);
  SetPosition(rect.left, rect.top);
  SetSize(rect.right - rect.left, rect.bottom - rect.top);
}

void C2dText::SetSize(f32 w, f32 h) {
  C2dObject::SetSize(w, h);
  drawWidth = w * textWidthToHeight;
  drawHeight = h;
}

void C2dText::NarrowToFit(f32 share) {
  // Starting again from the ratio's width keeps repeated calls from compounding. For example, a
  // width of 0.5 and a share of 0.8 give a room of 0.4, and a measured width of 0.5 scales the
  // draw width by 0.8.
  drawWidth = (right - left) * textWidthToHeight;
  const f32 room = (right - left) * share;
  // The drawn width grows with the draw width in proportion.
  const f32 width = GetTextWidth(text);
  if (width > room && room > 0) drawWidth *= room / width;
}

int C2dText::Render() {
  if (!visible) return 0;
  Cfont *font = owner->GetFont();
  if (!font) return 0;
  const ScreenRect clip = GetRect();
  if (mode == kDrawNow) return font->DrawText(left, top, drawWidth, drawHeight, GetArgb(), text, clip, rimmed) ? 1 : 0;
  return font->QueueText(left, top, drawWidth, drawHeight, GetArgb(), text, clip, rimmed) ? 1 : 0;
}

int C2dText::SetText(const char *value) {
  if (!value) return 0;
  std::snprintf(text, sizeof text, "%s", value);
  return 1;
}

int C2dText::Format(const char *format, ...) {
  if (!format) return 0;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return 1;
}

void C2dText::SetColor(u8 r, u8 g, u8 b) {
  color[0] = r;
  color[1] = g;
  color[2] = b;
}

void C2dText::GetColor(u8 rgba[4]) const {
  for (int i = 0; i < 4; ++i) rgba[i] = color[i];
}

u32 C2dText::GetArgb() const {
  // Colour 255, 128, 0 with alpha 255 packs to 0xFFFF8000.
  return (static_cast<u32>(color[3]) << 24) | (static_cast<u32>(color[0]) << 16) |
         (static_cast<u32>(color[1]) << 8) | color[2];
}

void C2dText::SetDepth(f32 d, int resort) {
  C2dObject::SetDepth(d);
  // Only the value 1 re-sorts; any other non-zero value just stores the depth.
  if (resort == 1) owner->Sort(layer);
}

int C2dText::GetCharWidth(int c, f32 *out) const {
  Cfont *font = owner->GetFont();
  if (!font) {
    if (out) *out = 0;
    return 0;
  }
  return font->GetCharWidth(c, drawWidth, out);
}

f32 C2dText::GetTextWidth(const char *text) const {
  f32 width = 0;
  for (const char *c = text; c && *c; ++c) {
    f32 w = 0;
    // The unsigned char cast keeps bytes above 127 from reaching the font as negative codes. A
    // character whose width call returns 0 adds nothing.
    if (GetCharWidth(static_cast<unsigned char>(*c), &w)) width += w;
  }
  return width;
}
