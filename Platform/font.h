// Glyph rasterising for the game's one text font.
//
// The game draws every string from a single square texture holding the
// printable ASCII characters 32..126 of one TrueType face. This layer finds the
// face by name through fontconfig ("arial" resolves to the metric-compatible
// Liberation Sans on Debian), measures and renders each character with
// FreeType, and packs the glyph cells into rows of the smallest texture that
// holds them. What the engine gets back is an 8-bit coverage image plus, per
// character, its cell and texture coordinates.
#pragma once
#include <vector>

#include "Platform/types.h"

constexpr int kFirstGlyph = 32;
constexpr int kLastGlyph = 126;
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;  // 95

// One character's cell in the atlas. The cell is drawn one texel right of its
// packing slot, `width` texels wide and the font's glyph height tall.
struct FontGlyph {
  u32 x = 0, y = 0;  // packing slot, texels from the top-left corner
  u32 width = 0;     // advance width in texels
  f32 uLeft = 0, vTop = 0, uRight = 0, vBottom = 0;
};

struct FontAtlas {
  u32 size = 0;         // edge of the square texture in texels
  u32 glyphHeight = 0;  // cell height shared by every character
  FontGlyph glyphs[kGlyphCount];
  std::vector<u8> coverage;  // size * size bytes, top row first, 0 = empty
  // The same layout: how strongly the dark rim round the glyphs covers each
  // texel (at least the coverage itself wherever the glyph is).
  std::vector<u8> outline;

  // The cell of character c, or null for anything outside 32..126.
  const FontGlyph *Find(int c) const;
};

// Lays the cells out in rows: a character that would run past the right edge
// starts a new row one texel below the last, slots are two texels apart.
// Tries 128, 256, ... 2048, never more than maxSize, and returns the first edge
// that holds every cell (glyphs[] and their texture coordinates filled), or 0.
u32 PackGlyphs(const u32 widths[kGlyphCount], u32 glyphHeight, u32 maxSize,
               FontGlyph glyphs[kGlyphCount]);

// Rasterises the face that fontconfig chooses for `faceName` (bold when asked)
// with an em height of `pixelHeight` texels. When the glyphs do not fit a
// texture of maxSize, the face is rendered smaller until they do. Returns 1 and
// fills `out`, or 0 when no face can be opened or nothing fits.
int RasterizeFont(const char *faceName, u32 pixelHeight, bool bold, u32 maxSize, FontAtlas *out);
