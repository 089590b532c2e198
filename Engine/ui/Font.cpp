/*
 * Lays strings out as clipped, textured quads and draws them from a glyph atlas that is rasterised
 * once per device. CreateDeviceObjects fills the two textures and the glyph table, then creates
 * the vertex buffer through RestoreDeviceObjects. DrawText runs LayoutText, swaps in the stage-0
 * state it needs, hands the quads to DrawQuads and then restores that state. QueueText keeps
 * copies in a singly linked list, which FlushText drains in order through DrawText.
 * InvalidateDeviceObjects and RestoreDeviceObjects touch only the vertex buffer, so DrawText
 * returns 0 between them while both textures survive.
 */
#include "Engine/ui/Font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The vertex buffer holds 6144 vertices; a strip is drawn and begun anew once
// it reaches this many, which leaves room for one more quad and its join.
constexpr u32 kBufferVertices = 6144;
// The limit stops 9 short of the buffer. A later quad adds at most 2 join vertices plus 4 corners,
// so a count of at most 6134 after a check grows to at most 6140, which fits in 6144.
constexpr u32 kStripLimit = 6135;
// Screen resolution the point size is measured against.
constexpr u32 kPixelsPerInch = 96;
constexpr u32 kLargestTexture = 2048;

// Cuts a quad to the clip rectangle, moving its texture coordinates in
// proportion. Returns false when nothing of it is left.
bool CutQuad(TextQuad &q, f32 clipLeft, f32 clipTop, f32 clipRight, f32 clipBottom) {
  // An empty or inverted quad is dropped, which also keeps the divisions below from dividing by
  // zero.
  if (q.right <= q.left || q.bottom <= q.top) return false;
  if (q.left < clipLeft) {
    // f is the share of the width that is cut off. For example, a quad 10 px wide that starts 2 px
    // left of the clip loses f = 0.2 of its u range on that side.
    const f32 f = (clipLeft - q.left) / (q.right - q.left);
    q.uLeft += f * (q.uRight - q.uLeft);
    q.left = clipLeft;
  }
  if (q.right > clipRight) {
    // The width is measured after any left cut, so f is a share of what remains and scales the
    // already trimmed u range.
    const f32 f = (q.right - clipRight) / (q.right - q.left);
    q.uRight -= f * (q.uRight - q.uLeft);
    q.right = clipRight;
  }
  if (q.top < clipTop) {
    const f32 f = (clipTop - q.top) / (q.bottom - q.top);
    q.vTop += f * (q.vBottom - q.vTop);
    q.top = clipTop;
  }
  if (q.bottom > clipBottom) {
    const f32 f = (q.bottom - clipBottom) / (q.bottom - q.top);
    q.vBottom -= f * (q.vBottom - q.vTop);
    q.bottom = clipBottom;
  }
  // A quad lying wholly outside the clip ends up with right <= left or bottom <= top here and is
  // rejected.
  return q.right > q.left && q.bottom > q.top;
}

// Maps a character code to its entry; codes outside kFirstGlyph..kLastGlyph give null, and callers
// skip those characters.
const FontGlyph *GlyphOf(const FontGlyph *glyphs, int c) {
  if (!glyphs || c < kFirstGlyph || c > kLastGlyph) return nullptr;
  return &glyphs[c - kFirstGlyph];
}

}  // namespace

void Cfont::LayoutText(const GlyphTable &table, f32 viewportWidth, f32 viewportHeight, f32 x, f32 y,
                       f32 drawWidth, f32 drawHeight, const char *text, const ScreenRect &clip,
                       std::vector<TextQuad> *out) {
  out->clear();
  // A zero glyphHeight gives an empty layout instead of a division by zero.
  if (!text || !table.glyphs || table.glyphHeight == 0) return;
  // One texel of the glyph cell in pixels when the cell fills the viewport's height.
  const f32 unit = viewportHeight / static_cast<f32>(table.glyphHeight);
  // This reduces to viewportHeight * drawHeight. For example, drawHeight 0.05 on a 600 px viewport
  // gives 30 px, whatever the cell's height in texels.
  const f32 height = static_cast<f32>(table.glyphHeight) * unit * drawHeight;
  const f32 clipLeft = clip.left * viewportWidth, clipRight = clip.right * viewportWidth;
  const f32 clipTop = clip.top * viewportHeight, clipBottom = clip.bottom * viewportHeight;
  f32 penX = x * viewportWidth;
  const f32 penY = y * viewportHeight;
  for (const char *p = text; *p; ++p) {
    // The cast goes through unsigned char, so bytes above 127 become 128..255 and fall outside the
    // table instead of going negative.
    const int c = static_cast<unsigned char>(*p);
    const FontGlyph *g = GlyphOf(table.glyphs, c);
    if (!g) continue;
    const f32 width = static_cast<f32>(g->width) * unit * drawWidth;
    // A space advances the pen without making a quad, and it is not checked against the clip's
    // right edge.
    if (c == ' ') {
      penX += width;
      continue;
    }
    if (penX > clipRight) break;
    TextQuad q;
    q.left = penX;
    q.top = penY;
    q.right = penX + width;
    q.bottom = penY + height;
    q.uLeft = g->uLeft;
    q.vTop = g->vTop;
    q.uRight = g->uRight;
    q.vBottom = g->vBottom;
    // The pen advances by the uncut width, so a quad cut on the left does not pull the following
    // characters left.
    penX += width;
    if (CutQuad(q, clipLeft, clipTop, clipRight, clipBottom)) out->push_back(q);
  }
}

Cfont::Cfont(const char *face, u32 size) : pointSize(size) {
  if (face) std::snprintf(faceName, sizeof faceName, "%s", face);
}

Cfont::~Cfont() {
  FreeQueue();
  DeleteDeviceObjects();
}

int Cfont::CreateDeviceObjects(GfxDevice *dev) {
  // Any earlier device objects are released first, so calling this again does not keep the old
  // textures or buffer.
  DeleteDeviceObjects();
  if (!dev) return 0;
  device = dev;
  u32 maxSize = dev->GetCaps().maxTextureWidth;
  // A reported width of 0, or anything over 2048, falls back to 2048.
  if (maxSize == 0 || maxSize > kLargestTexture) maxSize = kLargestTexture;
  // Converts points to pixels at 96 per inch. For example, 12 pt at textScale 1 gives 12 * 96 / 72
  // = 16 px; the + 0.5 rounds to the nearest pixel.
  const u32 pixelHeight =
      static_cast<u32>(static_cast<f32>(pointSize * kPixelsPerInch) * textScale / 72.0f + 0.5f);
  FontAtlas atlas;
  if (!RasterizeFont(faceName, pixelHeight, true, maxSize, &atlas)) return 0;

  texture = dev->CreateTexture(atlas.size, atlas.size, 1, GfxFormat::A4R4G4B4);
  rimmedTexture = dev->CreateTexture(atlas.size, atlas.size, 1, GfxFormat::A4R4G4B4);
  if (!texture || !rimmedTexture) {
    // One of the two textures may exist; DeleteDeviceObjects releases whichever does and clears
    // device.
    DeleteDeviceObjects();
    return 0;
  }
  // White everywhere, the glyph's coverage (4 bits) as alpha.
  std::vector<u16> texels(atlas.coverage.size());
  for (size_t i = 0; i < texels.size(); ++i) {
    // Keeps the top 4 bits of coverage. A coverage of 200 gives intensity 12 and the texel 0xCFFF;
    // any coverage below 16 gives a fully transparent texel.
    const u16 intensity = static_cast<u16>((atlas.coverage[i] >> 4) & 15);
    texels[i] = intensity ? static_cast<u16>((intensity << 12) | 0x0FFF) : 0;
  }
  // The glyph white, its rim black, so a text's colour tints the glyph and
  // leaves the rim dark; alpha is the glyph and its rim together.
  std::vector<u16> rimmed(atlas.coverage.size());
  for (size_t i = 0; i < rimmed.size(); ++i) {
    const u32 glyph = atlas.coverage[i];
    // Takes the higher of the glyph and outline coverage, so the rim is opaque where the glyph is
    // not; a pixel beyond the outline data counts as 0.
    const u32 covered = std::max(glyph, i < atlas.outline.size() ? static_cast<u32>(atlas.outline[i]) : 0u);
    const u16 alpha = static_cast<u16>((covered >> 4) & 15);
    if (!alpha) {
      rimmed[i] = 0;
      continue;
    }
    // White is the glyph's share of the covered value, rounded. For example, glyph 100 of covered
    // 200 gives (1500 + 100) / 200 = 8, a mid grey. Pure rim gives 0 (black) and pure glyph gives
    // 15. Because alpha is non-zero, covered is at least 16 here.
    const u16 white = static_cast<u16>(std::min<u32>(15, (glyph * 15 + covered / 2) / covered));
    rimmed[i] = static_cast<u16>(alpha << 12 | white << 8 | white << 4 | white);
  }
  // Both textures take mip level 0 from the whole atlas; if either write fails, everything created
  // so far is dropped.
  if (!dev->WriteTexture(texture, 0, texels.data(), 0) || !dev->WriteTexture(rimmedTexture, 0, rimmed.data(), 0)) {
    DeleteDeviceObjects();
    return 0;
  }
  // Glyph metrics are taken only after both textures are written. The vertex buffer then comes
  // from RestoreDeviceObjects, whose result becomes this call's result.
  std::memcpy(glyphs, atlas.glyphs, sizeof glyphs);
  glyphHeight = atlas.glyphHeight;
  textureSize = atlas.size;
  return RestoreDeviceObjects();
}

int Cfont::InvalidateDeviceObjects() {
  if (device && vertexBuffer) device->ReleaseVertexBuffer(vertexBuffer);
  // The handle is reset even when no device is set, so RestoreDeviceObjects will create a fresh
  // buffer.
  vertexBuffer = GfxVertexBuffer{};
  return 1;
}

int Cfont::RestoreDeviceObjects() {
  if (!device) return 0;
  // An existing buffer is kept, so a second Restore does not create another one.
  if (!vertexBuffer) vertexBuffer = device->CreateVertexBuffer(GfxVertexFormat::TransformedColorTex, kBufferVertices);
  return vertexBuffer ? 1 : 0;
}

void Cfont::DeleteDeviceObjects() {
  InvalidateDeviceObjects();
  if (device && texture) device->ReleaseTexture(texture);
  if (device && rimmedTexture) device->ReleaseTexture(rimmedTexture);
  texture = GfxTexture{};
  rimmedTexture = GfxTexture{};
  // With device cleared, DrawText and GetCharWidth return 0 until CreateDeviceObjects runs again.
  device = nullptr;
}

int Cfont::DrawText(f32 x, f32 y, f32 drawWidth, f32 drawHeight, u32 argb, const char *text,
                    const ScreenRect &clip, u8 rimmed) {
  if (!device || !vertexBuffer || !texture || !text) return 0;
  const GfxViewport &vp = device->GetViewport();
  std::vector<TextQuad> quads;
  // The viewport size turns screen fractions into pixels on every draw.
  LayoutText(GetGlyphTable(), static_cast<f32>(vp.width), static_cast<f32>(vp.height), x, y, drawWidth,
             drawHeight, text, clip, &quads);
  // If nothing is visible after clipping, the call succeeds without touching device state.
  if (quads.empty()) return 1;

  // Stage 0's texture and these four states are saved here and put back after drawing.
  const u32 savedColorOp = device->GetTextureStageState(0, GfxTss::ColorOp);
  const u32 savedAlphaOp = device->GetTextureStageState(0, GfxTss::AlphaOp);
  const u32 savedAlphaArg = device->GetTextureStageState(0, GfxTss::AlphaArg1);
  const u32 savedAlphaArg2 = device->GetTextureStageState(0, GfxTss::AlphaArg2);
  const GfxTexture savedTexture = device->GetTexture(0);
  device->SetTextureStageState(0, GfxTss::ColorOp, static_cast<u32>(GfxTop::Modulate));
  // The glyph's coverage times the text's own alpha, so a text can be faded.
  device->SetTextureStageState(0, GfxTss::AlphaOp, static_cast<u32>(GfxTop::Modulate));
  device->SetTextureStageState(0, GfxTss::AlphaArg1, static_cast<u32>(GfxTa::Texture));
  device->SetTextureStageState(0, GfxTss::AlphaArg2, static_cast<u32>(GfxTa::Diffuse));
  device->SetTexture(0, rimmed ? rimmedTexture : texture);
  // argb goes into every vertex's diffuse colour, which the alpha modulation above multiplies in.
  const int ok = DrawQuads(quads, argb);
  device->SetTexture(0, savedTexture);
  device->SetTextureStageState(0, GfxTss::ColorOp, savedColorOp);
  device->SetTextureStageState(0, GfxTss::AlphaOp, savedAlphaOp);
  device->SetTextureStageState(0, GfxTss::AlphaArg1, savedAlphaArg);
  device->SetTextureStageState(0, GfxTss::AlphaArg2, savedAlphaArg2);
  return ok;
}

int Cfont::DrawQuads(const std::vector<TextQuad> &quads, u32 argb) {
  // strip is the locked buffer, or null while none is locked; count is the number of vertices
  // written into it.
  GfxVertexTL *strip = nullptr;
  u32 count = 0;
  int ok = 1;
  // Draws what the buffer holds; the next quad starts a new strip.
  auto drawStrip = [&]() {
    if (!strip) return;
    if (!device->UnlockVertexBuffer(vertexBuffer)) ok = 0;
    else if (count >= 3 && !device->DrawPrimitive(GfxPrimitive::TriangleStrip, vertexBuffer, 0, count - 2)) ok = 0;
    strip = nullptr;
    count = 0;
  };
  for (const TextQuad &q : quads) {
    if (!strip) {
      // Each strip is written from vertex 0, so what an earlier strip drew is overwritten.
      strip = static_cast<GfxVertexTL *>(device->LockVertexBuffer(vertexBuffer, true));
      // A failed lock returns 0 at once; strips drawn before it stay drawn.
      if (!strip) return 0;
    }
    const GfxVertexTL corners[4] = {
        {q.left, q.top, 1.0f, 1.0f, argb, q.uLeft, q.vTop},
        {q.right, q.top, 1.0f, 1.0f, argb, q.uRight, q.vTop},
        {q.left, q.bottom, 1.0f, 1.0f, argb, q.uLeft, q.vBottom},
        {q.right, q.bottom, 1.0f, 1.0f, argb, q.uRight, q.vBottom},
    };
    // Two repeated vertices make empty triangles that join this quad to the last.
    if (count > 0) {
      // Two quads take 4 + 2 + 4 = 10 vertices, which make 8 triangles; 4 of those are the empty
      // joins.
      strip[count] = strip[count - 1];
      strip[count + 1] = corners[0];
      count += 2;
    }
    std::memcpy(strip + count, corners, sizeof corners);
    count += 4;
    // After this draw, the next quad locks the buffer again and starts without a join.
    if (count >= kStripLimit) drawStrip();
  }
  drawStrip();
  return ok;
}

int Cfont::QueueText(f32 x, f32 y, f32 drawWidth, f32 drawHeight, u32 argb, const char *text,
                     const ScreenRect &clip, u8 rimmed) {
  if (!text) return 0;
  // The nothrow form makes an allocation failure return 0 instead of throwing.
  PendingText *entry = new (std::nothrow) PendingText;
  if (!entry) return 0;
  const size_t length = std::strlen(text);
  // The string is copied, so the caller's buffer may change before FlushText.
  entry->text = new (std::nothrow) char[length + 1];
  if (!entry->text) {
    delete entry;
    return 0;
  }
  std::memcpy(entry->text, text, length + 1);
  entry->x = x;
  entry->y = y;
  entry->drawWidth = drawWidth;
  entry->drawHeight = drawHeight;
  entry->argb = argb;
  entry->clip = clip;
  entry->rimmed = rimmed;
  // Entries are appended at the tail, so FlushText draws them in the order they were queued.
  if (queueLast)
    queueLast->next = entry;
  else
    queueFirst = entry;
  queueLast = entry;
  return 1;
}

int Cfont::FlushText() {
  int ok = 1;
  // Taken off the queue first: whatever happens while drawing, the queue is empty after.
  PendingText *entry = queueFirst;
  queueFirst = queueLast = nullptr;
  while (entry) {
    // A failed draw is recorded, but the remaining entries are still drawn and freed.
    if (!DrawText(entry->x, entry->y, entry->drawWidth, entry->drawHeight, entry->argb, entry->text,
                  entry->clip, entry->rimmed))
      ok = 0;
    PendingText *next = entry->next;
    delete[] entry->text;
    delete entry;
    entry = next;
  }
  return ok;
}

u32 Cfont::GetQueuedCount() const {
  u32 n = 0;
  for (const PendingText *e = queueFirst; e; e = e->next) ++n;
  return n;
}

// Frees entries without drawing them; the destructor uses this so that queued copies are released
// with the font.
void Cfont::FreeQueue() {
  PendingText *entry = queueFirst;
  queueFirst = queueLast = nullptr;
  while (entry) {
    PendingText *next = entry->next;
    delete[] entry->text;
    delete entry;
    entry = next;
  }
}

int Cfont::GetCharWidth(int c, f32 drawWidth, f32 *out) const {
  if (!out) return 0;
  *out = 0;
  // A device is needed for the viewport, and a glyph table for the sizes; *out stays 0 when either
  // is missing.
  if (!device || glyphHeight == 0) return 0;
  const GfxViewport &vp = device->GetViewport();
  if (vp.width == 0) return 0;
  const FontGlyph *g = GlyphOf(glyphs, c);
  // Characters outside the table report a width of 0 and success.
  if (!g) return 1;
  const f32 unit = static_cast<f32>(vp.height) / static_cast<f32>(glyphHeight);
  *out = static_cast<f32>(g->width) * unit * drawWidth / static_cast<f32>(vp.width);
  return 1;
}

int Cfont::GetTextExtent(const char *text, f32 out[2]) const {
  if (!text || !out) return 0;
  // Unlike the layout, this counts in unscaled texels; each newline starts a new line that adds
  // one glyphHeight.
  u32 widest = 0, line = 0, lines = 1;
  for (const char *p = text; *p; ++p) {
    if (*p == '\n') {
      ++lines;
      line = 0;
      continue;
    }
    const FontGlyph *g = GlyphOf(glyphs, static_cast<unsigned char>(*p));
    // Characters outside the table add nothing, as in LayoutText.
    if (g) line += g->width;
    if (line > widest) widest = line;
  }
  out[0] = static_cast<f32>(widest);
  // An empty string still counts as one line.
  out[1] = static_cast<f32>(lines * glyphHeight);
  return 1;
}
