/*
 * Collects coloured quads, lines and textured point sprites into groups and draws them in batches
 * through three fixed-size vertex buffers. Each group lives in a table slot whose index is its id;
 * freed slots are reused. A group holds singly linked record lists, and cleared records go to
 * per-kind pools for reuse instead of being freed. CreateDeviceObjects must succeed before
 * DrawPrimitives draws anything. DrawPrimitives saves device states, runs the opaque quad pass,
 * then the additive quads, lines and sprites, and restores the states.
 */
#include "Engine/graphics/PrimitiveBatches.h"

#include <cstring>
#include <new>

#include "Engine/graphics/TextureManager.h"

namespace {

constexpr i32 kSpriteTextureList = 1;

GfxVertexColor Vertex(const Vec3 &p, u32 color) { return GfxVertexColor{p.x, p.y, p.z, color}; }

// Puts a whole list in front of a pool in one step.
template <typename Record>
void Splice(Record *&head, Record *&tail, Record *&poolHead, Record *&poolTail) {
  // An empty list is a no-op. poolTail changes only when the pool was empty, because otherwise the
  // pool's old tail stays last.
  if (!head) return;
  tail->next = poolHead;
  if (!poolHead) poolTail = tail;
  poolHead = head;
  head = tail = nullptr;
}

template <typename Record>
Record *Take(Record *&poolHead, Record *&poolTail) {
  // With an empty pool a new record is allocated; a null result makes the Add call return 0.
  if (!poolHead) return new (std::nothrow) Record;
  Record *r = poolHead;
  poolHead = r->next;
  if (!poolHead) poolTail = nullptr;
  return r;
}

template <typename Record>
void Append(Record *r, Record *&head, Record *&tail) {
  // A recycled record may still point into the pool, so its link is cleared.
  r->next = nullptr;
  if (tail) {
    tail->next = r;
  } else {
    head = r;
  }
  tail = r;
}

template <typename Record>
void FreeAll(Record *head) {
  while (head) {
    Record *next = head->next;
    delete head;
    head = next;
  }
}

template <typename Record>
u32 Count(const Record *head) {
  u32 n = 0;
  for (; head; head = head->next) ++n;
  return n;
}

}  // namespace

CprimitiveBatches::CprimitiveBatches(CtextureManager *textures) : textures(textures) {}

CprimitiveBatches::~CprimitiveBatches() {
  // Deleting every id returns all records to the pools (ids of deleted groups just return 0), so
  // each record is freed exactly once by FreeAll.
  ReleaseDeviceObjects();
  for (i32 id = 0; id < i32(quadGroups.size()); ++id) DeleteQuadGroup(id);
  for (i32 id = 0; id < i32(lineGroups.size()); ++id) DeleteLineGroup(id);
  for (i32 id = 0; id < i32(spriteGroups.size()); ++id) DeleteSpriteGroup(id);
  FreeAll(quadPool);
  FreeAll(linePool);
  FreeAll(spritePool);
}

u32 CprimitiveBatches::CreateDeviceObjects(GfxDevice *dev) {
  // Any earlier buffers are released first, so repeated calls do not leak buffers.
  ReleaseDeviceObjects();
  if (!dev) return 0;
  device = dev;
  quadBuffer = device->CreateVertexBuffer(GfxVertexFormat::PositionColor, kQuadVertices);
  lineBuffer = device->CreateVertexBuffer(GfxVertexFormat::PositionColor, kLineVertices);
  spriteBuffer = device->CreateVertexBuffer(GfxVertexFormat::PositionColor, kSpriteVertices);
  // The call succeeds fully or not at all: after a partial failure no buffer and no device remain.
  if (!quadBuffer || !lineBuffer || !spriteBuffer) {
    ReleaseDeviceObjects();
    return 0;
  }
  return 1;
}

void CprimitiveBatches::ReleaseDeviceObjects() {
  if (device) {
    if (quadBuffer) device->ReleaseVertexBuffer(quadBuffer);
    if (lineBuffer) device->ReleaseVertexBuffer(lineBuffer);
    if (spriteBuffer) device->ReleaseVertexBuffer(spriteBuffer);
  }
  quadBuffer = lineBuffer = spriteBuffer = GfxVertexBuffer{};
  // Without a device, draw calls return 0 until CreateDeviceObjects succeeds again.
  device = nullptr;
}

// ---- Groups -------------------------------------------------------------------

template <typename Group>
i32 CprimitiveBatches::TakeSlot(std::vector<Group *> &table, u32 &freeSlots, Group *group) {
  // freeSlots counts the null entries, so the scan runs only when one exists. Example: with ids 0,
  // 1 and 2 and group 1 deleted, the next group gets id 1.
  if (freeSlots > 0) {
    for (size_t i = 0; i < table.size(); ++i) {
      if (!table[i]) {
        table[i] = group;
        --freeSlots;
        return i32(i);
      }
    }
  }
  table.push_back(group);
  return i32(table.size() - 1);
}

template <typename Group>
Group *CprimitiveBatches::Find(const std::vector<Group *> &table, i32 id) {
  // Negative, out-of-range and deleted ids all give null, which makes callers return 0.
  if (id < 0 || size_t(id) >= table.size()) return nullptr;
  return table[size_t(id)];
}

u32 CprimitiveBatches::CreateQuadGroup(i32 *id) {
  QuadGroup *group = new (std::nothrow) QuadGroup;
  // A null id pointer deletes the new group rather than leaving it unreachable.
  if (!group || !id) {
    delete group;
    return 0;
  }
  *id = TakeSlot(quadGroups, freeQuadSlots, group);
  return 1;
}

u32 CprimitiveBatches::CreateLineGroup(i32 *id) {
  LineGroup *group = new (std::nothrow) LineGroup;
  if (!group || !id) {
    delete group;
    return 0;
  }
  *id = TakeSlot(lineGroups, freeLineSlots, group);
  return 1;
}

u32 CprimitiveBatches::CreateSpriteGroup(const char *textureName, i32 *id) {
  if (!textureName || !id || std::strlen(textureName) > 63) return 0;
  SpriteGroup *group = new (std::nothrow) SpriteGroup;
  if (!group) return 0;
  *id = TakeSlot(spriteGroups, freeSpriteSlots, group);
  // The name table grows with the group table, so every id has a name entry.
  spriteTextureNames.resize(spriteGroups.size());
  spriteTextureNames[size_t(*id)] = textureName;
  return 1;
}

u32 CprimitiveBatches::ClearQuadGroup(i32 id) {
  QuadGroup *g = Find(quadGroups, id);
  if (!g) return 0;
  // All three lists are emptied, although AddQuad fills only lists 0 and 1.
  for (int list = 0; list < 3; ++list) Splice(g->head[list], g->tail[list], quadPool, quadPoolTail);
  return 1;
}

u32 CprimitiveBatches::ClearLineGroup(i32 id) {
  LineGroup *g = Find(lineGroups, id);
  if (!g) return 0;
  Splice(g->head, g->tail, linePool, linePoolTail);
  return 1;
}

u32 CprimitiveBatches::ClearSpriteGroup(i32 id) {
  SpriteGroup *g = Find(spriteGroups, id);
  if (!g) return 0;
  Splice(g->head, g->tail, spritePool, spritePoolTail);
  return 1;
}

u32 CprimitiveBatches::DeleteQuadGroup(i32 id) {
  // A second delete of the same id fails here, so freeQuadSlots is never counted twice.
  if (!ClearQuadGroup(id)) return 0;
  delete quadGroups[size_t(id)];
  quadGroups[size_t(id)] = nullptr;
  ++freeQuadSlots;
  return 1;
}

u32 CprimitiveBatches::DeleteLineGroup(i32 id) {
  if (!ClearLineGroup(id)) return 0;
  delete lineGroups[size_t(id)];
  lineGroups[size_t(id)] = nullptr;
  ++freeLineSlots;
  return 1;
}

u32 CprimitiveBatches::DeleteSpriteGroup(i32 id) {
  if (!ClearSpriteGroup(id)) return 0;
  delete spriteGroups[size_t(id)];
  spriteGroups[size_t(id)] = nullptr;
  spriteTextureNames[size_t(id)].clear();
  ++freeSpriteSlots;
  return 1;
}

u32 CprimitiveBatches::AddQuad(i32 id, const Vec3 &c0, const Vec3 &c1, const Vec3 &c2, const Vec3 &c3, u32 color,
                               u8 additive) {
  QuadGroup *g = Find(quadGroups, id);
  if (!g) return 0;
  QuadRecord *r = Take(quadPool, quadPoolTail);
  if (!r) return 0;
  r->corner[0] = Vertex(c0, color);
  r->corner[1] = Vertex(c1, color);
  r->corner[2] = Vertex(c2, color);
  r->corner[3] = Vertex(c3, color);
  // Additive quads go to list 1, which is drawn in the blended pass.
  const int list = additive ? 1 : 0;
  Append(r, g->head[list], g->tail[list]);
  return 1;
}

u32 CprimitiveBatches::AddLine(i32 id, const Vec3 &e0, const Vec3 &e1, u32 color) {
  LineGroup *g = Find(lineGroups, id);
  if (!g) return 0;
  LineRecord *r = Take(linePool, linePoolTail);
  if (!r) return 0;
  r->end[0] = Vertex(e0, color);
  r->end[1] = Vertex(e1, color);
  Append(r, g->head, g->tail);
  return 1;
}

u32 CprimitiveBatches::AddSprite(i32 id, const Vec3 &position, u32 color) {
  SpriteGroup *g = Find(spriteGroups, id);
  if (!g) return 0;
  SpriteRecord *r = Take(spritePool, spritePoolTail);
  if (!r) return 0;
  r->vertex = Vertex(position, color);
  Append(r, g->head, g->tail);
  return 1;
}

// ---- Drawing ------------------------------------------------------------------

u32 CprimitiveBatches::DrawPrimitives() {
  if (!device) return 0;
  GfxDevice &d = *device;
  // Depth writes are off while batches draw and are set back to 1 at the end, not to a saved
  // value.
  d.SetRenderState(GfxRs::ZWriteEnable, 0);
  const u32 cull = d.GetRenderState(GfxRs::CullMode);
  const u32 lighting = d.GetRenderState(GfxRs::Lighting);
  const u32 blend = d.GetRenderState(GfxRs::AlphaBlendEnable);
  const u32 src = d.GetRenderState(GfxRs::SrcBlend);
  const u32 dest = d.GetRenderState(GfxRs::DestBlend);
  const u32 colorOp = d.GetTextureStageState(0, GfxTss::ColorOp);
  const u32 colorArg1 = d.GetTextureStageState(0, GfxTss::ColorArg1);
  const u32 colorArg2 = d.GetTextureStageState(0, GfxTss::ColorArg2);

  // With culling off the winding does not matter. With lighting off the vertex colour is shown.
  // The identity world matrix means positions are taken as given.
  d.SetRenderState(GfxRs::CullMode, u32(GfxCull::None));
  d.SetRenderState(GfxRs::Lighting, 0);
  d.SetTextureStageState(0, GfxTss::ColorOp, u32(GfxTop::SelectArg1));
  d.SetTextureStageState(0, GfxTss::ColorArg1, u32(GfxTa::Diffuse));
  d.SetTransform(GfxTransform::World, Mat4::Identity());

  u32 drawn = DrawQuads(0);
  // Blending is switched on only after the opaque quads, and it stays on for the lines and
  // sprites.
  d.SetRenderState(GfxRs::AlphaBlendEnable, 1);
  d.SetRenderState(GfxRs::SrcBlend, u32(GfxBlend::One));
  d.SetRenderState(GfxRs::DestBlend, u32(GfxBlend::One));
  drawn += DrawQuads(1);
  drawn += DrawLines();
  // Sprites multiply the texture by the vertex colour.
  d.SetTextureStageState(0, GfxTss::ColorOp, u32(GfxTop::Modulate));
  d.SetTextureStageState(0, GfxTss::ColorArg1, u32(GfxTa::Texture));
  d.SetTextureStageState(0, GfxTss::ColorArg2, u32(GfxTa::Diffuse));
  drawn += DrawSprites();

  d.SetRenderState(GfxRs::CullMode, cull);
  d.SetRenderState(GfxRs::Lighting, lighting);
  d.SetRenderState(GfxRs::AlphaBlendEnable, blend);
  d.SetRenderState(GfxRs::SrcBlend, src);
  d.SetRenderState(GfxRs::DestBlend, dest);
  d.SetTextureStageState(0, GfxTss::ColorOp, colorOp);
  d.SetTextureStageState(0, GfxTss::ColorArg1, colorArg1);
  d.SetTextureStageState(0, GfxTss::ColorArg2, colorArg2);
  d.SetRenderState(GfxRs::ZWriteEnable, 1);
  return drawn;
}

u32 CprimitiveBatches::DrawQuads(u32 pass) {
  if (!device || !quadBuffer || pass > 2) return 0;
  GfxVertexColor *out = static_cast<GfxVertexColor *>(device->LockVertexBuffer(quadBuffer, true));
  if (!out) return 0;
  u32 drawn = 0, count = 0;
  const QuadRecord *previous = nullptr;
  auto flush = [&]() {
    device->UnlockVertexBuffer(quadBuffer);
    // A strip of count vertices gives count - 2 triangles. One quad uses 4 vertices and gives 2
    // triangles. Two quads use 4 + 2 + 4 = 10 vertices and give 8 triangles, 4 of them empty, and
    // all 8 are counted in drawn.
    if (count > 2 && device->DrawPrimitive(GfxPrimitive::TriangleStrip, quadBuffer, 0, count - 2))
      drawn += count - 2;
    count = 0;
  };
  for (const QuadGroup *g : quadGroups) {
    if (!g) continue;
    // Corners go in the order 1, 3, 0, 2, which makes the quad's two triangles.
    for (const QuadRecord *r = g->head[pass]; r; r = r->next) {
      // Two repeated vertices join this quad to the strip with empty triangles.
      if (previous) {
        out[count++] = previous->corner[2];
        out[count++] = r->corner[1];
      }
      out[count++] = r->corner[1];
      out[count++] = r->corner[3];
      out[count++] = r->corner[0];
      out[count++] = r->corner[2];
      previous = r;
      // A quad adds up to six vertices, so kQuadFlushAbove must sit at least six below
      // kQuadVertices for the next quad to fit.
      if (count > kQuadFlushAbove) {
        flush();
        out = static_cast<GfxVertexColor *>(device->LockVertexBuffer(quadBuffer, true));
        // The buffer was unlocked by the flush, so stopping here leaves nothing locked.
        if (!out) return drawn;
      }
    }
  }
  flush();
  return drawn;
}

u32 CprimitiveBatches::DrawLines() {
  if (!device || !lineBuffer) return 0;
  GfxVertexColor *out = static_cast<GfxVertexColor *>(device->LockVertexBuffer(lineBuffer, true));
  if (!out) return 0;
  u32 drawn = 0, count = 0;
  auto flush = [&]() {
    device->UnlockVertexBuffer(lineBuffer);
    // Two vertices make one line: 6 vertices draw 3 lines.
    if (count >= 2 && device->DrawPrimitive(GfxPrimitive::LineList, lineBuffer, 0, count / 2)) drawn += count / 2;
    count = 0;
  };
  for (const LineGroup *g : lineGroups) {
    if (!g) continue;
    for (const LineRecord *r = g->head; r; r = r->next) {
      out[count++] = r->end[0];
      out[count++] = r->end[1];
      // Reaching capacity flushes and starts the next batch at the buffer's start.
      if (count >= kLineVertices) {
        flush();
        out = static_cast<GfxVertexColor *>(device->LockVertexBuffer(lineBuffer, true));
        if (!out) return drawn;
      }
    }
  }
  flush();
  return drawn;
}

u32 CprimitiveBatches::DrawSprites() {
  if (!device || !spriteBuffer) return 0;
  GfxDevice &d = *device;
  d.SetRenderState(GfxRs::PointSpriteEnable, 1);
  d.SetRenderState(GfxRs::PointScaleEnable, 1);
  d.SetRenderStateF(GfxRs::PointSize, 0.2f);
  d.SetRenderStateF(GfxRs::PointSizeMin, 0.0f);
  d.SetRenderStateF(GfxRs::PointScaleA, 0.0f);
  d.SetRenderStateF(GfxRs::PointScaleB, 0.0f);
  d.SetRenderStateF(GfxRs::PointScaleC, 1.0f);

  u32 drawn = 0, count = 0;
  // If this lock fails, out is null, both loops are skipped and nothing is unlocked or drawn.
  GfxVertexColor *out = static_cast<GfxVertexColor *>(d.LockVertexBuffer(spriteBuffer, true));
  auto flush = [&]() {
    d.UnlockVertexBuffer(spriteBuffer);
    if (count > 0 && d.DrawPrimitive(GfxPrimitive::PointList, spriteBuffer, 0, count)) drawn += count;
    count = 0;
    // The relock inside flush may fail and leave out null, which stops both loops.
    out = static_cast<GfxVertexColor *>(d.LockVertexBuffer(spriteBuffer, true));
  };
  for (size_t id = 0; id < spriteGroups.size() && out; ++id) {
    const SpriteGroup *g = spriteGroups[id];
    if (!g) continue;
    TextureEntry *texture = nullptr;
    // A group whose texture is not in texture list 1 is skipped. The name is looked up on every
    // draw, so a reloaded texture is picked up.
    if (!textures || !textures->FindTexture(spriteTextureNames[id].c_str(), kSpriteTextureList, &texture)) continue;
    // What earlier groups wrote is drawn with their texture first.
    if (count > 0) flush();
    if (!out) break;
    d.SetTexture(0, texture->texture);
    for (const SpriteRecord *r = g->head; r && out; r = r->next) {
      out[count++] = r->vertex;
      // A full buffer is drawn and refilled with the same texture still set.
      if (count >= kSpriteVertices) flush();
    }
  }
  // The last batch is drawn without another lock.
  if (out) {
    d.UnlockVertexBuffer(spriteBuffer);
    if (count > 0 && d.DrawPrimitive(GfxPrimitive::PointList, spriteBuffer, 0, count)) drawn += count;
  }
  // Only the two point switches are turned off; the size and scale values stay as set above.
  d.SetRenderState(GfxRs::PointSpriteEnable, 0);
  d.SetRenderState(GfxRs::PointScaleEnable, 0);
  return drawn;
}

// ---- Inspection ---------------------------------------------------------------

const QuadGroup *CprimitiveBatches::GetQuadGroup(i32 id) const { return Find(quadGroups, id); }
const LineGroup *CprimitiveBatches::GetLineGroup(i32 id) const { return Find(lineGroups, id); }
const SpriteGroup *CprimitiveBatches::GetSpriteGroup(i32 id) const { return Find(spriteGroups, id); }

const char *CprimitiveBatches::GetSpriteTextureName(i32 id) const {
  // Deleted and unknown ids give null rather than a cleared name.
  return Find(spriteGroups, id) ? spriteTextureNames[size_t(id)].c_str() : nullptr;
}

u32 CprimitiveBatches::CountQuads(const QuadRecord *head) { return Count(head); }
// The pool counts show how many records are waiting for reuse; each call walks the whole list.
u32 CprimitiveBatches::GetPooledLines() const { return Count(linePool); }
u32 CprimitiveBatches::GetPooledSprites() const { return Count(spritePool); }
