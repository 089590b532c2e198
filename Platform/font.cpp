#include "Platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr u32 kSmallestAtlas = 128;
constexpr u32 kLargestAtlas = 2048;
// Below this the text is no longer readable; better to fail than to show noise.
constexpr u32 kSmallestPixelHeight = 6;

// The font file fontconfig offers for a family name and weight; empty when none.
std::string FindFontFile(const char *faceName, bool bold) {
  std::string path;
  FcConfig *config = FcInitLoadConfigAndFonts();
  if (!config) return path;
  FcPattern *pattern = FcPatternCreate();
  if (pattern) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(faceName));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(config, pattern, &result);
    if (match) {
      FcChar8 *file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        path = reinterpret_cast<const char *>(file);
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return path;
}

// Owns the FreeType library and one face for the length of a rasterising run.
struct FreeTypeFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeTypeFace() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  int Open(const std::string &path) {
    if (FT_Init_FreeType(&library) != 0) return 0;
    return FT_New_Face(library, path.c_str(), 0, &face) == 0 ? 1 : 0;
  }
};

u32 CeilPixels(FT_Pos v) { return static_cast<u32>((v + 63) >> 6); }

// Measures the face at one size: the shared cell height (ascent + descent) and
// each character's advance. Returns the baseline offset from the cell top.
int Measure(FT_Face face, u32 pixelHeight, u32 widths[kGlyphCount], u32 *glyphHeight, u32 *ascent) {
  if (FT_Set_Pixel_Sizes(face, 0, pixelHeight) != 0) return 0;
  *ascent = CeilPixels(face->size->metrics.ascender);
  *glyphHeight = *ascent + CeilPixels(-face->size->metrics.descender);
  if (*glyphHeight == 0) return 0;
  for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
    if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT) != 0) return 0;
    FT_Pos advance = face->glyph->advance.x;
    widths[c - kFirstGlyph] = advance > 0 ? static_cast<u32>((advance + 32) >> 6) : 0;
  }
  return 1;
}

// Renders every character into its cell. Ink is clipped to the cell widened by
// the one-texel gaps around it, so an overhanging glyph never bleeds into its
// neighbour.
int Render(FT_Face face, u32 ascent, FontAtlas *atlas) {
  const u32 size = atlas->size;
  atlas->coverage.assign(static_cast<size_t>(size) * size, 0);
  for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
    const FontGlyph &g = atlas->glyphs[c - kFirstGlyph];
    if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) return 0;
    const FT_Bitmap &bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
    const i64 penX = static_cast<i64>(g.x) + 1 + face->glyph->bitmap_left;
    const i64 penY = static_cast<i64>(g.y) + ascent - face->glyph->bitmap_top;
    const i64 clipLeft = g.x, clipRight = std::min<i64>(static_cast<i64>(g.x) + g.width + 2, size);
    const i64 clipTop = g.y, clipBottom = std::min<i64>(static_cast<i64>(g.y) + atlas->glyphHeight, size);
    for (u32 row = 0; row < bitmap.rows; ++row) {
      const i64 ty = penY + row;
      if (ty < clipTop || ty >= clipBottom) continue;
      const u8 *src = bitmap.buffer + static_cast<i64>(row) * bitmap.pitch;
      for (u32 col = 0; col < bitmap.width; ++col) {
        const i64 tx = penX + col;
        if (tx < clipLeft || tx >= clipRight) continue;
        u8 &dst = atlas->coverage[static_cast<size_t>(ty) * size + static_cast<size_t>(tx)];
        dst = std::max(dst, src[col]);
      }
    }
  }
  return 1;
}

// A dark rim round every glyph, so light text stays readable on a light sky
// or floor: each texel takes the strongest coverage within the rim's radius,
// weaker with distance. Kept inside each glyph's own cell, so no neighbour's
// rim shows at the edge of a character's quad.
void BakeOutline(FontAtlas *atlas) {
  const u32 size = atlas->size;
  atlas->outline.assign(atlas->coverage.size(), 0);
  const i64 radius = std::max<i64>(1, (atlas->glyphHeight + 8) / 16);
  const f32 reach = static_cast<f32>(radius) + 0.5f;
  for (const FontGlyph &g : atlas->glyphs) {
    const i64 left = g.x, right = std::min<i64>(static_cast<i64>(g.x) + g.width + 2, size);
    const i64 top = g.y, bottom = std::min<i64>(static_cast<i64>(g.y) + atlas->glyphHeight, size);
    for (i64 y = top; y < bottom; ++y) {
      for (i64 x = left; x < right; ++x) {
        f32 strongest = 0;
        for (i64 dy = -radius; dy <= radius; ++dy) {
          const i64 sy = y + dy;
          if (sy < top || sy >= bottom) continue;
          for (i64 dx = -radius; dx <= radius; ++dx) {
            const i64 sx = x + dx;
            if (sx < left || sx >= right) continue;
            const f32 d = std::sqrt(static_cast<f32>(dx * dx + dy * dy));
            if (d > reach) continue;
            const f32 weight = std::min(1.0f, reach - d);
            const f32 c = atlas->coverage[static_cast<size_t>(sy) * size + static_cast<size_t>(sx)] * weight;
            strongest = std::max(strongest, c);
          }
        }
        atlas->outline[static_cast<size_t>(y) * size + static_cast<size_t>(x)] = static_cast<u8>(strongest);
      }
    }
  }
}

}  // namespace

const FontGlyph *FontAtlas::Find(int c) const {
  if (c < kFirstGlyph || c > kLastGlyph) return nullptr;
  return &glyphs[c - kFirstGlyph];
}

u32 PackGlyphs(const u32 widths[kGlyphCount], u32 glyphHeight, u32 maxSize,
               FontGlyph glyphs[kGlyphCount]) {
  for (u32 size = kSmallestAtlas; size <= kLargestAtlas && size <= maxSize; size *= 2) {
    u32 x = 0, y = 0;
    bool fits = true;
    for (int i = 0; i < kGlyphCount && fits; ++i) {
      const u32 w = widths[i];
      if (w + 1 > size) fits = false;  // wider than the texture itself
      if (x + w + 1 > size) {
        x = 0;
        y += glyphHeight + 1;
      }
      glyphs[i].x = x;
      glyphs[i].y = y;
      glyphs[i].width = w;
      x += w + 2;
    }
    if (!fits || glyphHeight + y + 1 >= size) continue;
    const f32 edge = static_cast<f32>(size);
    for (int i = 0; i < kGlyphCount; ++i) {
      FontGlyph &g = glyphs[i];
      g.uLeft = (static_cast<f32>(g.x) + 0.5f) / edge;
      g.vTop = (static_cast<f32>(g.y) + 0.5f) / edge;
      g.uRight = (static_cast<f32>(g.x + g.width) + 0.5f) / edge;
      g.vBottom = (static_cast<f32>(g.y + glyphHeight) + 0.5f) / edge;
    }
    return size;
  }
  return 0;
}

int RasterizeFont(const char *faceName, u32 pixelHeight, bool bold, u32 maxSize, FontAtlas *out) {
  if (!faceName || !out || pixelHeight == 0) return 0;
  const std::string path = FindFontFile(faceName, bold);
  if (path.empty()) return 0;
  FreeTypeFace ft;
  if (!ft.Open(path)) return 0;

  // A device with small textures gets a smaller font rather than none.
  for (u32 height = pixelHeight; height >= kSmallestPixelHeight; height = height * 7 / 8) {
    u32 widths[kGlyphCount];
    u32 glyphHeight = 0, ascent = 0;
    if (!Measure(ft.face, height, widths, &glyphHeight, &ascent)) return 0;
    FontAtlas atlas;
    atlas.glyphHeight = glyphHeight;
    atlas.size = PackGlyphs(widths, glyphHeight, maxSize, atlas.glyphs);
    if (atlas.size == 0) continue;
    if (!Render(ft.face, ascent, &atlas)) return 0;
    BakeOutline(&atlas);
    *out = std::move(atlas);
    return 1;
  }
  return 0;
}
