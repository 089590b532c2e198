// CprimitiveBatches: numbered groups of coloured quads, coloured lines and
// textured point sprites in world space, drawn once per frame after the 3D
// lists.
//
// Trails, wall shards and smog refill their groups every frame, so records
// are pooled: clearing a group hands its records back to the pool in one
// step, adding takes one from the pool, and once the pools have grown to the
// peak nothing is allocated. Records are freed only when the batches go.
//
// Drawing puts as many primitives into one draw call as a vertex buffer
// holds: 1,500 quad vertices (a triangle strip with degenerate joins), 50
// lines, 50 sprites. Quads of list 0 blend as the device is set; quads of
// list 1, lines and sprites add their colour (walls glow). Nothing of this
// writes depth or is lit, and every state it changes is put back afterwards.
//
// Group ids index a table per kind; an id that is negative, beyond the table
// or of a deleted group is refused (0) and changes nothing. A new group takes
// the lowest free id.
#pragma once
#include <string>
#include <vector>

#include "Platform/gfx/device.h"
#include "Platform/math.h"
#include "Platform/types.h"

class CtextureManager;

struct QuadRecord {
  GfxVertexColor corner[4];
  QuadRecord *next;
};

struct LineRecord {
  GfxVertexColor end[2];
  LineRecord *next;
};

struct SpriteRecord {
  GfxVertexColor vertex;
  SpriteRecord *next;
};

struct QuadGroup {
  // 0 blended as the device stands, 1 additive, 2 never filled nor drawn.
  QuadRecord *head[3] = {};
  QuadRecord *tail[3] = {};
};

struct LineGroup {
  LineRecord *head = nullptr;
  LineRecord *tail = nullptr;
};

struct SpriteGroup {
  SpriteRecord *head = nullptr;
  SpriteRecord *tail = nullptr;
};

class CprimitiveBatches {
 public:
  // Vertices of one draw call per kind.
  static constexpr u32 kQuadVertices = 1500;
  static constexpr u32 kQuadFlushAbove = 1494;
  static constexpr u32 kLineVertices = 100;
  static constexpr u32 kSpriteVertices = 50;

  // Sprite textures are looked up by name in texture list 1.
  explicit CprimitiveBatches(CtextureManager *textures);
  ~CprimitiveBatches();
  CprimitiveBatches(const CprimitiveBatches &) = delete;
  CprimitiveBatches &operator=(const CprimitiveBatches &) = delete;

  // The three dynamic vertex buffers on `device` (start-up and after a rebuild).
  u32 CreateDeviceObjects(GfxDevice *device);
  // Before a rebuild (and at shutdown): the buffers go, the groups stay.
  void ReleaseDeviceObjects();

  // ---- Groups ---------------------------------------------------------------
  u32 CreateQuadGroup(i32 *id);
  u32 CreateLineGroup(i32 *id);
  // The texture name is kept (at most 63 characters) and looked up at draw time.
  u32 CreateSpriteGroup(const char *textureName, i32 *id);
  u32 DeleteQuadGroup(i32 id);
  u32 DeleteLineGroup(i32 id);
  u32 DeleteSpriteGroup(i32 id);
  u32 ClearQuadGroup(i32 id);
  u32 ClearLineGroup(i32 id);
  u32 ClearSpriteGroup(i32 id);

  // Colours are ARGB; every vertex of the primitive gets the one colour.
  u32 AddQuad(i32 id, const Vec3 &c0, const Vec3 &c1, const Vec3 &c2, const Vec3 &c3, u32 color, u8 additive);
  u32 AddLine(i32 id, const Vec3 &e0, const Vec3 &e1, u32 color);
  u32 AddSprite(i32 id, const Vec3 &position, u32 color);

  // ---- Drawing --------------------------------------------------------------
  // Everything, as the frame does it; returns the primitives drawn.
  u32 DrawPrimitives();
  u32 DrawQuads(u32 pass);
  u32 DrawLines();
  u32 DrawSprites();

  // ---- Inspection (the game's logic and tests read what was added) ----------
  const QuadGroup *GetQuadGroup(i32 id) const;
  const LineGroup *GetLineGroup(i32 id) const;
  const SpriteGroup *GetSpriteGroup(i32 id) const;
  const char *GetSpriteTextureName(i32 id) const;
  // Records waiting in each kind's pool.
  u32 GetPooledQuads() const { return CountQuads(quadPool); }
  u32 GetPooledLines() const;
  u32 GetPooledSprites() const;

 private:
  static u32 CountQuads(const QuadRecord *head);
  template <typename Group>
  static i32 TakeSlot(std::vector<Group *> &table, u32 &freeSlots, Group *group);
  template <typename Group>
  static Group *Find(const std::vector<Group *> &table, i32 id);

  CtextureManager *textures;
  GfxDevice *device = nullptr;
  GfxVertexBuffer quadBuffer, lineBuffer, spriteBuffer;

  std::vector<QuadGroup *> quadGroups;
  u32 freeQuadSlots = 0;
  std::vector<LineGroup *> lineGroups;
  u32 freeLineSlots = 0;
  std::vector<SpriteGroup *> spriteGroups;
  std::vector<std::string> spriteTextureNames;
  u32 freeSpriteSlots = 0;

  QuadRecord *quadPool = nullptr;
  QuadRecord *quadPoolTail = nullptr;
  LineRecord *linePool = nullptr;
  LineRecord *linePoolTail = nullptr;
  SpriteRecord *spritePool = nullptr;
  SpriteRecord *spritePoolTail = nullptr;
};
