// The glyph atlas: row packing into the smallest texture, texture coordinates,
// and the real face rendered into its cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Platform/font.h"

namespace {

u32 CellInk(const FontAtlas &atlas, int c) {
  const FontGlyph *g = atlas.Find(c);
  u32 ink = 0;
  for (u32 y = g->y; y < g->y + atlas.glyphHeight; ++y)
    for (u32 x = g->x + 1; x < g->x + 1 + g->width; ++x) ink += atlas.coverage[y * atlas.size + x];
  return ink;
}

}  // namespace

TEST(PackGlyphs, ChoosesTheSmallestEdgeThatHoldsEveryRow) {
  struct Case {
    u32 width, height, maxSize, expected;
  } cases[] = {
      // 95 cells of 10, slots 12 apart: 10 to a 128-texel row, so the tenth row
      // starts at y = 99 and 10 + 99 + 1 < 128.
      {10, 10, 2048, 128},
      // Rows 21 texels apart: at 128 the tenth row would end past the edge; 256
      // holds 21 to a row.
      {10, 20, 2048, 256},
      // The same set when the device allows no more than 128: nothing fits.
      {10, 20, 128, 0},
      // Cells taller than the largest texture.
      {4, 3000, 4096, 0},
      // A single cell wider than every candidate edge.
      {2048, 4, 2048, 0},
  };
  for (const Case &c : cases) {
    u32 widths[kGlyphCount];
    for (u32 &w : widths) w = c.width;
    FontGlyph glyphs[kGlyphCount];
    EXPECT_EQ(PackGlyphs(widths, c.height, c.maxSize, glyphs), c.expected)
        << c.width << "x" << c.height << " max " << c.maxSize;
  }
}

TEST(PackGlyphs, SlotsAndTextureCoordinates) {
  u32 widths[kGlyphCount];
  for (u32 &w : widths) w = 10;
  FontGlyph glyphs[kGlyphCount];
  ASSERT_EQ(PackGlyphs(widths, 20, 2048, glyphs), 256u);
  // Slots are 12 apart; 21 slots end at x = 252 and the 22nd (x 252 + 10 + 1 > 256)
  // starts the second row one texel below the first.
  EXPECT_EQ(glyphs[1].x, 12u);
  EXPECT_EQ(glyphs[20].x, 240u);
  EXPECT_EQ(glyphs[20].y, 0u);
  EXPECT_EQ(glyphs[21].x, 0u);
  EXPECT_EQ(glyphs[21].y, 21u);
  const FontGlyph &g = glyphs[21];
  EXPECT_FLOAT_EQ(g.uLeft, 0.5f / 256);
  EXPECT_FLOAT_EQ(g.uRight, 10.5f / 256);
  EXPECT_FLOAT_EQ(g.vTop, 21.5f / 256);
  EXPECT_FLOAT_EQ(g.vBottom, 41.5f / 256);
}

TEST(RasterizeFont, ArialBoldFillsItsCells) {
  FontAtlas atlas;
  ASSERT_EQ(RasterizeFont("arial", 40, true, 2048, &atlas), 1);
  // A 40-texel em: ascent plus descent a little over it, and the set needs 512.
  EXPECT_GE(atlas.glyphHeight, 40u);
  EXPECT_LE(atlas.glyphHeight, 56u);
  EXPECT_EQ(atlas.size, 512u);
  ASSERT_EQ(atlas.coverage.size(), size_t(512) * 512);

  EXPECT_EQ(CellInk(atlas, ' '), 0u);
  EXPECT_GT(CellInk(atlas, 'A'), 0u);
  EXPECT_GT(CellInk(atlas, '~'), 0u);
  EXPECT_GT(atlas.Find('W')->width, atlas.Find('i')->width);
  EXPECT_GT(atlas.Find(' ')->width, 0u);
  for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
    const FontGlyph *g = atlas.Find(c);
    EXPECT_LE(g->x + 1 + g->width, atlas.size) << c;
    EXPECT_LT(g->y + atlas.glyphHeight, atlas.size) << c;
  }
  EXPECT_EQ(atlas.Find(31), nullptr);
  EXPECT_EQ(atlas.Find(127), nullptr);
  EXPECT_EQ(atlas.Find(-61), nullptr);
}

// The dark rim round each glyph: over all of its ink, a couple of texels
// beyond it, and never in a neighbour's slot, where it would show at the edge
// of that character's quad.
TEST(RasterizeFont, EveryGlyphHasARimThatStaysInItsOwnSlot) {
  FontAtlas atlas;
  ASSERT_EQ(RasterizeFont("arial", 40, true, 2048, &atlas), 1);
  ASSERT_EQ(atlas.outline.size(), atlas.coverage.size());
  std::vector<u8> slot(atlas.coverage.size(), 0);
  for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
    const FontGlyph *g = atlas.Find(c);
    for (u32 y = g->y; y < g->y + atlas.glyphHeight; ++y)
      for (u32 x = g->x; x < std::min(g->x + g->width + 2, atlas.size); ++x) slot[y * atlas.size + x] = 1;
  }
  u32 rimOnly = 0, strayRim = 0, uncovered = 0;
  for (size_t i = 0; i < atlas.coverage.size(); ++i) {
    if (atlas.outline[i] < atlas.coverage[i]) ++uncovered;
    if (atlas.outline[i] > 128 && atlas.coverage[i] == 0) ++rimOnly;
    if (atlas.outline[i] && !slot[i]) ++strayRim;
  }
  EXPECT_EQ(uncovered, 0u);
  EXPECT_EQ(strayRim, 0u);
  // Round the whole set, well over a texel deep.
  EXPECT_GT(rimOnly, CellInk(atlas, 'M') / 255);
  // The blank has no ink and so no rim.
  const FontGlyph *blank = atlas.Find(' ');
  for (u32 y = blank->y; y < blank->y + atlas.glyphHeight; ++y)
    for (u32 x = blank->x; x < blank->x + blank->width + 2; ++x) EXPECT_EQ(atlas.outline[y * atlas.size + x], 0);
}

TEST(RasterizeFont, ASmallDeviceGetsASmallerFontNotNone) {
  FontAtlas atlas;
  ASSERT_EQ(RasterizeFont("arial", 40, true, 128, &atlas), 1);
  EXPECT_EQ(atlas.size, 128u);
  EXPECT_LT(atlas.glyphHeight, 40u);
  EXPECT_GT(CellInk(atlas, 'M'), 0u);
}
