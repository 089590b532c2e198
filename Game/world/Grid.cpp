#include "Game/world/Grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "Game/world/NodePools.h"

namespace {
// Larger grids than this are a broken level file, not an arena.
constexpr u32 kMaxCellsPerSide = 4096;
}  // namespace

u32 CgridCell::AddId(std::vector<u32> &list, u32 id) {
  if (id == 0) return 0;
  std::size_t freeSlot = list.size();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == id) return 0;
    if (list[i] == 0) freeSlot = i;
  }
  if (freeSlot < list.size()) {
    list[freeSlot] = id;
  } else {
    list.push_back(id);
  }
  return 1;
}

u32 CgridCell::RemoveId(std::vector<u32> &list, u32 id) {
  if (id == 0) return 0;
  for (u32 &slot : list) {
    if (slot == id) {
      slot = 0;
      return 1;
    }
  }
  return 0;
}

u32 CgridCell::NextId(const std::vector<u32> &list, u32 *id, u32 *iterator) {
  for (u32 i = *iterator; i < list.size(); ++i) {
    if (list[i] != 0) {
      *id = list[i];
      *iterator = i + 1;
      return 1;
    }
  }
  *iterator = static_cast<u32>(list.size());
  return 0;
}

u32 CgridCell::AddObject(u32 id) { return AddId(objects, id); }
u32 CgridCell::RemoveObject(u32 id) { return RemoveId(objects, id); }
u32 CgridCell::NextObject(u32 *id, u32 *iterator) const { return NextId(objects, id, iterator); }

// Edge 0 is stored as 1, so that it is not taken for a free slot.
u32 CgridCell::AddEdge(u32 edgeIndex) { return AddId(edgeIds, edgeIndex + 1); }
u32 CgridCell::RemoveEdge(u32 edgeIndex) { return RemoveId(edgeIds, edgeIndex + 1); }

u32 CgridCell::NextEdge(u32 *edgeIndex, u32 *iterator) const {
  u32 stored = 0;
  if (!NextId(edgeIds, &stored, iterator)) return 0;
  *edgeIndex = stored - 1;
  return 1;
}

u32 GridAddObjectCallback(CgridCell *cell, void *argument) {
  return argument ? cell->AddObject(*static_cast<const u32 *>(argument)) : 0;
}
u32 GridRemoveObjectCallback(CgridCell *cell, void *argument) {
  return argument ? cell->RemoveObject(*static_cast<const u32 *>(argument)) : 0;
}
u32 GridAddEdgeCallback(CgridCell *cell, void *argument) {
  return argument ? cell->AddEdge(*static_cast<const u32 *>(argument)) : 0;
}
u32 GridRemoveEdgeCallback(CgridCell *cell, void *argument) {
  return argument ? cell->RemoveEdge(*static_cast<const u32 *>(argument)) : 0;
}

// The pools may already be gone when the grid is destroyed with its world,
// so the destructor only frees the grid's own memory.
Cgrid::~Cgrid() { Release(false); }

u32 Cgrid::Init(u32 n, f32 extent) {
  Clear();
  if (n == 0 || n > kMaxCellsPerSide || !(extent > 0.0f) || !(extent < 1.0e30f)) return 0;
  rows = new (std::nothrow) CgridCell *[n];
  cells = new (std::nothrow) CgridCell[static_cast<std::size_t>(n) * n];
  if (!rows || !cells) {
    delete[] rows;
    delete[] cells;
    rows = nullptr;
    cells = nullptr;
    return 0;
  }
  for (u32 r = 0; r < n; ++r) {
    rows[r] = cells + static_cast<std::size_t>(r) * n;
    for (u32 c = 0; c < n; ++c) {
      rows[r][c].column = c;
      rows[r][c].row = r;
    }
  }
  cellsPerSide = n;
  cellSize = extent / static_cast<f32>(n);
  return 1;
}

void Cgrid::Clear() { Release(true); }

void Cgrid::Release(bool killWalls) {
  if (cells && killWalls) {
    const std::size_t count = static_cast<std::size_t>(cellsPerSide) * cellsPerSide;
    for (std::size_t i = 0; i < count; ++i) {
      // A wall of the old arena must not survive into the next one: killed
      // here, it is dropped by the next wall pass.
      for (u32 id : cells[i].objects) {
        CtrailSegment *wall = (id && wallPools) ? wallPools->ResolveSegment(id) : nullptr;
        if (wall) wall->alive = 0;
      }
    }
  }
  delete[] cells;
  delete[] rows;
  cells = nullptr;
  rows = nullptr;
  cellsPerSide = 0;
  cellSize = 0;
  edges.clear();
  points.clear();
}

bool Cgrid::Contains(f32 x, f32 z) const {
  const f32 half = Half();
  // Written so that NaN fails every comparison and is refused.
  return x >= -half && x <= half && z >= -half && z <= half;
}

u32 Cgrid::IndexOf(f32 shifted) const {
  const f32 index = shifted / cellSize;
  if (!(index > 0.0f)) return 0;
  const u32 i = static_cast<u32>(index);
  return i < cellsPerSide ? i : cellsPerSide - 1;
}

namespace {

// Keeps a lookup bound inside the arena; false for one that is not a number.
bool KeepInside(f32 *bound) {
  if (std::isnan(*bound)) return false;
  *bound = std::clamp(*bound, Cgrid::kLookupLow, Cgrid::kLookupHigh);
  return true;
}

}  // namespace

bool Cgrid::BoxCells(f32 minX, f32 minZ, f32 maxX, f32 maxZ, u32 *firstColumn, u32 *firstRow, u32 *lastColumn,
                     u32 *lastRow) const {
  if (!KeepInside(&minX) || !KeepInside(&minZ) || !KeepInside(&maxX) || !KeepInside(&maxZ)) return false;
  const CgridCell *low = CellAt(minX, minZ);
  const CgridCell *high = CellAt(maxX, maxZ);
  if (!low || !high) return false;
  *firstColumn = low->column;
  *firstRow = low->row;
  *lastColumn = high->column;
  *lastRow = high->row;
  return true;
}

CgridCell *Cgrid::CellAt(f32 x, f32 z) const {
  if (!cells || !Contains(x, z)) return nullptr;
  const f32 half = Half();
  return &rows[IndexOf(half + z)][IndexOf(half + x)];
}

u32 Cgrid::RasteriseSegment(const Vec3 &p0, const Vec3 &p1, GridCellCallback callback, void *argument) {
  if (!cells || !callback) return 0;
  if (!Contains(p0.x, p0.z) || !Contains(p1.x, p1.z)) return 0;
  const f32 half = Half();
  const f32 x0 = p0.x + half, z0 = p0.z + half;
  const f32 x1 = p1.x + half, z1 = p1.z + half;
  const u32 c0 = IndexOf(x0), r0 = IndexOf(z0);
  const u32 c1 = IndexOf(x1), r1 = IndexOf(z1);

  // Rows `from` to `to` inclusive of one column, stepping towards `to`.
  auto visitRows = [&](u32 column, u32 from, u32 to) {
    for (u32 r = from;; r = (to > from) ? r + 1 : r - 1) {
      callback(&rows[r][column], argument);
      if (r == to) break;
    }
  };

  if (c0 == c1) {
    visitRows(c0, r0, r1);
    return 1;
  }
  if (r0 == r1) {
    for (u32 c = c0;; c = (c1 > c0) ? c + 1 : c - 1) {
      callback(&rows[r0][c], argument);
      if (c == c1) break;
    }
    return 1;
  }

  // Walk the columns from the end with the smaller column. Both directions of
  // one segment compute from that same end, so adding a wall and removing it
  // later always visit the same cells, whichever way round its ends are given.
  const bool p0First = c0 < c1;
  const f32 xL = p0First ? x0 : x1, zL = p0First ? z0 : z1;
  const f32 xR = p0First ? x1 : x0, zR = p0First ? z1 : z0;
  const u32 cL = p0First ? c0 : c1, cH = p0First ? c1 : c0;
  const u32 rS = p0First ? r0 : r1, rE = p0First ? r1 : r0;
  const f32 slope = (zR - zL) / (xR - xL);

  u32 current = rS;
  for (u32 c = cL; c < cH; ++c) {
    // Row where the line leaves column c through its right boundary.
    f32 exitRow = static_cast<f32>(c) * slope + (zL + (cellSize - xL) * slope) / cellSize;
    // Rounding must neither turn the walk back nor carry it past the far
    // end's row (nor out of the grid).
    const f32 lo = static_cast<f32>(current < rE ? current : rE);
    const f32 hi = static_cast<f32>(current < rE ? rE : current);
    if (!(exitRow >= lo)) exitRow = lo;
    if (!(exitRow <= hi)) exitRow = hi;
    const u32 rX = static_cast<u32>(exitRow);
    visitRows(c, current, rX);
    current = rX;
  }
  visitRows(cH, current, rE);
  return 1;
}

u32 Cgrid::AddPoint(const LevelPoint &point) {
  points.push_back(point);
  return static_cast<u32>(points.size() - 1);
}

u32 Cgrid::NextPoint(LevelPoint *point, u32 *iterator) const {
  if (*iterator >= points.size()) return 0;
  *point = points[(*iterator)++];
  return 1;
}

u32 Cgrid::SetPoint(u32 index, const LevelPoint &point) {
  if (index >= points.size()) return 0;
  points[index] = point;
  return 1;
}

void Cgrid::RasteriseEdge(u32 index, GridCellCallback callback) {
  const LevelEdge &edge = edges[index];
  if (edge.a >= points.size() || edge.b >= points.size()) return;
  const LevelPoint &a = points[edge.a];
  const LevelPoint &b = points[edge.b];
  u32 id = index;
  RasteriseSegment(Vec3(a.x, a.y, a.z), Vec3(b.x, b.y, b.z), callback, &id);
}

u32 Cgrid::AddEdge(const LevelEdge &edge) {
  if (edge.a >= points.size() || edge.b >= points.size()) return 0;
  edges.push_back(edge);
  RasteriseEdge(static_cast<u32>(edges.size() - 1), GridAddEdgeCallback);
  return 1;
}

u32 Cgrid::RemoveAllEdges() {
  for (u32 i = 0; i < edges.size(); ++i) RasteriseEdge(i, GridRemoveEdgeCallback);
  return 1;
}

u32 Cgrid::AddAllEdges() {
  for (u32 i = 0; i < edges.size(); ++i) RasteriseEdge(i, GridAddEdgeCallback);
  return 1;
}

u32 Cgrid::NextEdge(LevelEdge **edge, u32 *iterator) {
  if (*iterator >= edges.size()) return 0;
  *edge = &edges[(*iterator)++];
  return 1;
}

u32 Cgrid::GetEdgeQuad(Vec3 quad[4], u32 a, u32 b) const {
  if (a >= points.size() || b >= points.size()) return 0;
  const LevelPoint &pa = points[a];
  const LevelPoint &pb = points[b];
  quad[0] = Vec3(pb.x, pb.y, pb.z);
  quad[1] = Vec3(pa.x, pa.y, pa.z);
  quad[2] = Vec3(pb.x, pb.y + pb.height, pb.z);
  quad[3] = Vec3(pa.x, pa.y + pa.height, pa.z);
  return 1;
}

u32 Cgrid::NextEdgeWithPoints(Vec3 quad[4], u32 *iterator) const {
  // An edge whose point indices were spoiled through NextEdge is skipped
  // rather than read out of bounds.
  while (*iterator < edges.size()) {
    const LevelEdge &edge = edges[(*iterator)++];
    if (GetEdgeQuad(quad, edge.a, edge.b)) return 1;
  }
  return 0;
}
