// The arena grid: a uniform square grid over the arena floor (the x/z plane),
// centred on the origin. Each cell lists the live trail walls and the arena
// edges whose ground lines pass through it, so collision tests, the
// sudden-death sweep and the computer drivers only look at nearby objects.
// The grid also owns the arena's points and edges as level loading gave them.
//
// Levels use 25 x 25 cells over -150..150, i.e. 12-unit cells. Both bounds of
// the grid belong to it: a coordinate of exactly +150 falls into the last
// cell. Coordinates outside the grid, or not numbers at all, are refused
// before any index is computed from them.
//
// Trail walls are listed by their pool handle (CnodePools::ResolveSegment),
// edges by index + 1; 0 always marks a free slot.
#pragma once
#include <vector>

#include "Platform/math.h"
#include "Platform/types.h"

class CnodePools;

// An arena point; movable points are slid by sudden death, always from their
// initial position.
struct LevelPoint {
  f32 initialX, initialY, initialZ;
  f32 x, y, z;  // current position
  f32 height;  // of the wall rising from this point
  u32 movable;  // non-zero: sudden death moves this point
};
static_assert(sizeof(LevelPoint) == 32);

// An arena edge between points a and b; its ground line runs from a to b.
struct LevelEdge {
  u32 a, b;  // point indices
  u32 flags;  // bit 0: drawn during sudden death
  u32 visitStamp;  // the computer drivers' once-per-look-around mark
};
static_assert(sizeof(LevelEdge) == 16);

class CgridCell {
 public:
  // Wall handles. Add returns 0 when the id is already listed (or is 0);
  // Remove returns 0 when it is not listed. Lists never shrink: a removed id
  // leaves a free slot that a later Add reuses.
  u32 AddObject(u32 id);
  u32 RemoveObject(u32 id);
  // Next listed id at or after *iterator (start at 0); 0 at the end.
  u32 NextObject(u32 *id, u32 *iterator) const;

  // The same for edges, by edge index.
  u32 AddEdge(u32 edgeIndex);
  u32 RemoveEdge(u32 edgeIndex);
  u32 NextEdge(u32 *edgeIndex, u32 *iterator) const;

  u32 GetColumn() const { return column; }
  u32 GetRow() const { return row; }

 private:
  friend class Cgrid;
  static u32 AddId(std::vector<u32> &list, u32 id);
  static u32 RemoveId(std::vector<u32> &list, u32 id);
  static u32 NextId(const std::vector<u32> &list, u32 *id, u32 *iterator);

  std::vector<u32> objects;  // wall handles
  std::vector<u32> edgeIds;  // edge index + 1
  u32 column = 0;  // x index
  u32 row = 0;  // z index
};

// Called once for every cell a segment passes through.
using GridCellCallback = u32 (*)(CgridCell *cell, void *argument);

// Callbacks that enter a wall or an edge into the cells along a segment or
// take it out; the argument points to the u32 wall handle or edge index.
u32 GridAddObjectCallback(CgridCell *cell, void *argument);
u32 GridRemoveObjectCallback(CgridCell *cell, void *argument);
u32 GridAddEdgeCallback(CgridCell *cell, void *argument);
u32 GridRemoveEdgeCallback(CgridCell *cell, void *argument);

class Cgrid {
 public:
  Cgrid() = default;
  ~Cgrid();
  Cgrid(const Cgrid &) = delete;
  Cgrid &operator=(const Cgrid &) = delete;

  // The pools whose wall handles this grid's cells hold; Clear kills the
  // walls it finds through them.
  void BindPools(CnodePools *pools) { wallPools = pools; }

  // Clears, then makes `cellsPerSide` x `cellsPerSide` cells covering `extent`
  // units on each axis. Returns 0 (and leaves the grid empty) when the size
  // makes no sense or memory runs out.
  u32 Init(u32 cellsPerSide, f32 extent);
  // Kills every trail wall listed in a cell (the wall pass then removes it)
  // and empties the cells, then drops the cells, edges and points.
  void Clear();

  // Every look at the arena around something (a vehicle's collision sphere,
  // a computer driver's look-around, a spawn's way ahead) keeps its ground
  // box inside these bounds on both axes: nothing lies outside the arena's
  // grid, and a bound of +150 itself would name a cell one past the last.
  static constexpr f32 kLookupLow = -150.0f;
  static constexpr f32 kLookupHigh = 149.0f;

  // Calls visit(cell) for every cell of the ground box from (minX, minZ) to
  // (maxX, maxZ), each bound first kept inside the lookup bounds; rows outer,
  // columns inner, both increasing. Visits nothing when a bound is not a
  // number or a corner of the kept box lies outside the grid.
  template <typename Visit>
  void VisitBox(f32 minX, f32 minZ, f32 maxX, f32 maxZ, Visit &&visit) const {
    u32 firstColumn, firstRow, lastColumn, lastRow;
    if (!BoxCells(minX, minZ, maxX, maxZ, &firstColumn, &firstRow, &lastColumn, &lastRow)) return;
    for (u32 row = firstRow; row <= lastRow; ++row) {
      for (u32 column = firstColumn; column <= lastColumn; ++column) {
        const CgridCell &cell = rows[row][column];
        visit(cell);
      }
    }
  }

  // The cell under a point; null when it lies outside the grid.
  CgridCell *CellAt(f32 x, f32 z) const;
  // No bound check: callers pass indices below GetCellsPerSide().
  CgridCell *CellAtIndex(u32 column, u32 row) const { return &rows[row][column]; }

  // Calls `callback`(cell, argument) once for each cell the segment from p0
  // to p1 passes through (x and z only). Returns 0 without visiting anything
  // when an end lies outside the grid.
  u32 RasteriseSegment(const Vec3 &p0, const Vec3 &p1, GridCellCallback callback, void *argument);

  // Appends a point and returns its index.
  u32 AddPoint(const LevelPoint &point);
  // The point at *iterator, which then moves on; 0 past the last point.
  u32 NextPoint(LevelPoint *point, u32 *iterator) const;
  u32 SetPoint(u32 index, const LevelPoint &point);

  // Appends an edge and enters it into every cell its ground line crosses.
  // Returns 0, adding nothing, when a point index is not below the point count.
  u32 AddEdge(const LevelEdge &edge);
  // Take every edge out of / put every edge into the cells along its current
  // ground line (sudden death moves points in between).
  u32 RemoveAllEdges();
  u32 AddAllEdges();
  u32 NextEdge(LevelEdge **edge, u32 *iterator);
  // The edge quad of points a and b: b, a, b raised by its height, a raised.
  u32 GetEdgeQuad(Vec3 quad[4], u32 a, u32 b) const;
  // The next edge given as its quad.
  u32 NextEdgeWithPoints(Vec3 quad[4], u32 *iterator) const;

  u32 GetCellsPerSide() const { return cellsPerSide; }
  f32 GetCellSize() const { return cellSize; }
  u32 GetPointCount() const { return static_cast<u32>(points.size()); }
  u32 GetEdgeCount() const { return static_cast<u32>(edges.size()); }

 private:
  f32 Half() const { return static_cast<f32>(cellsPerSide) * cellSize * 0.5f; }
  // Whether both coordinates lie inside the grid (bounds included).
  bool Contains(f32 x, f32 z) const;
  // Cell index of a coordinate already shifted to 0 .. 2 x half; the far
  // bound belongs to the last cell.
  u32 IndexOf(f32 shifted) const;
  // The columns and rows of VisitBox's box; false when it visits nothing.
  bool BoxCells(f32 minX, f32 minZ, f32 maxX, f32 maxZ, u32 *firstColumn, u32 *firstRow, u32 *lastColumn,
                u32 *lastRow) const;
  // Drops cells, edges and points; with `killWalls` the listed walls are
  // killed first through the bound pools.
  void Release(bool killWalls);
  // Enters or removes edge `index` along its current ground line.
  void RasteriseEdge(u32 index, GridCellCallback callback);

  CgridCell **rows = nullptr;
  CgridCell *cells = nullptr;
  u32 cellsPerSide = 0;
  f32 cellSize = 0;
  std::vector<LevelEdge> edges;
  std::vector<LevelPoint> points;
  CnodePools *wallPools = nullptr;
};
