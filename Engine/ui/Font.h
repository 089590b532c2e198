// Cfont: the graphics system's one text renderer.
//
// The face is rasterised once into a square glyph texture (white, with the
// glyph's coverage as alpha) and every string is drawn as a strip of textured
// quads, one per character, in the text's colour. A second texture of the
// same layout rims each glyph in black, for texts that must read over a
// bright arena (the kill feed); the menus' texts on their panels keep the
// plain one. A string is drawn either at
// once (DrawText) or queued and drawn by FlushText after both 2D layers, so it
// lies over everything else of the frame.
//
// Sizes: a text box's draw height is a fraction of the viewport height and the
// glyph cell is scaled so that its full height (ascent plus descent) fills it;
// the draw width scales the glyph widths by the same factor. Only characters 32
// to 126 exist; anything else is neither drawn nor advances the pen.
#pragma once
#include <vector>

#include "Engine/ui/2dObject.h"
#include "Platform/font.h"
#include "Platform/gfx/device.h"
#include "Platform/types.h"

// One character's quad in viewport pixels with its texture coordinates, already
// cut to the clip rectangle.
struct TextQuad {
  f32 left = 0, top = 0, right = 0, bottom = 0;
  f32 uLeft = 0, vTop = 0, uRight = 0, vBottom = 0;
};

// The glyph table a layout is computed from.
struct GlyphTable {
  const FontGlyph *glyphs = nullptr;  // kGlyphCount entries, characters 32..126
  u32 glyphHeight = 0;                // texels
};

class Cfont {
 public:
  // The quads of `text` drawn with its pen at (x, y) (screen fractions) in a
  // viewport of the given size, cut to `clip` (screen fractions). A character
  // whose left edge is already past the clip's right edge ends the string.
  static void LayoutText(const GlyphTable &table, f32 viewportWidth, f32 viewportHeight, f32 x, f32 y,
                         f32 drawWidth, f32 drawHeight, const char *text, const ScreenRect &clip,
                         std::vector<TextQuad> *out);

  Cfont(const char *faceName, u32 pointSize);
  ~Cfont();
  Cfont(const Cfont &) = delete;
  Cfont &operator=(const Cfont &) = delete;

  // Rasterises the face into the glyph texture and creates the vertex buffer.
  // Returns 0 when the face cannot be rendered or the device refuses.
  int CreateDeviceObjects(GfxDevice *device);
  // Device lost: the vertex buffer goes; the glyph texture is kept.
  int InvalidateDeviceObjects();
  // Device rebuilt: the vertex buffer again.
  int RestoreDeviceObjects();
  // Releases everything the font holds on the device.
  void DeleteDeviceObjects();

  // Draws now. x, y and clip are screen fractions; rgba is packed ARGB;
  // `rimmed` draws from the black-rimmed glyphs.
  int DrawText(f32 x, f32 y, f32 drawWidth, f32 drawHeight, u32 argb, const char *text,
               const ScreenRect &clip, u8 rimmed = 0);
  // Keeps a copy to be drawn by the next FlushText; 0 when out of memory.
  int QueueText(f32 x, f32 y, f32 drawWidth, f32 drawHeight, u32 argb, const char *text,
                const ScreenRect &clip, u8 rimmed = 0);
  // Draws every queued text in queue order and empties the queue.
  int FlushText();
  u32 GetQueuedCount() const;

  // On-screen width of character c at this draw width, as a fraction of the
  // viewport width; 0 for characters outside 32..126.
  int GetCharWidth(int c, f32 drawWidth, f32 *out) const;
  // Width of the widest line and height of all lines, in texels.
  int GetTextExtent(const char *text, f32 out[2]) const;

  const char *GetFaceName() const { return faceName; }
  u32 GetPointSize() const { return pointSize; }
  GfxTexture GetTexture() const { return texture; }
  GfxTexture GetRimmedTexture() const { return rimmedTexture; }
  u32 GetTextureSize() const { return textureSize; }
  GlyphTable GetGlyphTable() const { return {glyphs, glyphHeight}; }

 private:
  struct PendingText {
    char *text = nullptr;
    f32 x = 0, y = 0, drawWidth = 0, drawHeight = 0;
    u32 argb = 0;
    ScreenRect clip;
    u8 rimmed = 0;
    PendingText *next = nullptr;
  };

  // Writes the quads into the vertex buffer as triangle strips and draws them.
  int DrawQuads(const std::vector<TextQuad> &quads, u32 argb);
  void FreeQueue();

  char faceName[80] = {};
  u32 pointSize = 0;
  GfxDevice *device = nullptr;
  GfxTexture texture;
  GfxTexture rimmedTexture;
  GfxVertexBuffer vertexBuffer;
  u32 textureSize = 0;
  f32 textScale = 1.0f;
  FontGlyph glyphs[kGlyphCount];
  u32 glyphHeight = 0;
  PendingText *queueFirst = nullptr;
  PendingText *queueLast = nullptr;
};
