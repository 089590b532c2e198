// C2dText: one line of text in the 2D layer.
//
// The text fills its rectangle's height; its width-to-height value sets how
// wide the characters are drawn (draw width = rectangle width x that value).
// Characters that run past the rectangle are cut off at its edge. Mode 0 draws
// the text in its layer's depth order; mode 1 queues it, to be drawn after
// both layers, over everything.
//
// Texts are made by C2dLayers::Create2dText and owned by their layer.
#pragma once
#include "Engine/ui/2dObject.h"
#include "Platform/types.h"

class C2dLayers;

class C2dText : public C2dObject {
 public:
  static constexpr u32 kTextSize = 64;  // at most 63 characters
  static constexpr u8 kDrawNow = 0;
  static constexpr u8 kDrawQueued = 1;

  // Black, opaque and visible, placed in `rect` with `text` (taken literally).
  C2dText(C2dLayers *owner, u8 layer, const ScreenRect &rect, f32 textWidthToHeight, const char *text,
          u8 mode);

  int ReleaseDeviceObjects() override { return 1; }
  // The draw width follows the new width; the draw height is the height.
  void SetSize(f32 w, f32 h) override;
  // Draws (mode 0) or queues (mode 1) the text clipped to its rectangle.
  // Returns 1, or 0 when hidden or when there is no font to draw with.
  int Render() override;
  int Update() override { return 1; }

  // A text on its own is copied as it stands: a player's name or a file's
  // label with a "%" in it is shown, never read as a format. Longer texts are
  // cut at 63 characters. Returns 0 (and changes nothing) for null.
  int SetText(const char *text);
  // printf-style formatting of the game's own formats, cut at 63 characters.
  // Only chosen when there is something to format.
  template <typename First, typename... Rest>
  int SetText(const char *format, First first, Rest... rest) {
    return Format(format, first, rest...);
  }
  const char *GetText() const { return text; }

  void SetColor(u8 r, u8 g, u8 b);
  // r, g, b, a.
  void GetColor(u8 rgba[4]) const;
  void SetAlpha(u8 a) { color[3] = a; }
  u8 GetAlpha() const { return color[3]; }
  // Packed ARGB, as the font draws it.
  u32 GetArgb() const;

  using C2dObject::SetDepth;
  // Stores the depth; re-sorts the text's layer when `resort` is 1.
  void SetDepth(f32 d, int resort);
  int IsInFrontOf(const C2dObject &other) const { return GetDepth() < other.GetDepth(); }

  // Narrows the glyphs, never widens them, so that the text takes at most
  // `share` (0 to 1) of its rectangle's width: a text too long for its box
  // is shown whole and a little narrower instead of cut at the edge. A text
  // that fits is drawn at the width its ratio gives; without a font (no
  // display) nothing is measured and the ratio's width stays.
  void NarrowToFit(f32 share);

  f32 GetDrawWidth() const { return drawWidth; }
  f32 GetDrawHeight() const { return drawHeight; }
  // Width of character c as drawn by this text, as a fraction of the screen width.
  int GetCharWidth(int c, f32 *out) const;
  // Width of `text` as this text would draw it; 0 without a font (no display).
  f32 GetTextWidth(const char *text) const;

  u8 GetLayer() const { return layer; }
  u8 GetMode() const { return mode; }
  // With 1 the glyphs are drawn with a black rim, readable over any sky.
  void SetRimmed(u8 on) { rimmed = on; }
  u8 GetRimmed() const { return rimmed; }

 private:
  int Format(const char *format, ...);

  C2dLayers *owner = nullptr;
  u8 layer = 0;
  f32 drawWidth = 0, drawHeight = 0;
  f32 textWidthToHeight = 0;
  char text[kTextSize] = {};
  u8 color[4] = {0, 0, 0, 255};
  u8 mode = kDrawNow;
  u8 rimmed = 0;
};
