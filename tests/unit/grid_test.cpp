// The arena grid: cell lists, the segment walk, arena points and edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "Game/world/Grid.h"
#include "Game/world/NodePools.h"

namespace {

using CellPos = std::pair<u32, u32>;  // column, row

// Callback for RasteriseSegment whose argument is the caller's vector of cell positions. Each
// visited cell is appended, so the vector keeps the walk's order; the callback returns 1 for every
// cell.
u32 RecordVisit(CgridCell *cell, void *argument) {
  static_cast<std::vector<CellPos> *>(argument)->push_back({cell->GetColumn(), cell->GetRow()});
  return 1;
}

// Returns the cells in visit order. When result is given, it also receives the walk's own return:
// 1 on success and 0 when a point is refused.
std::vector<CellPos> Walk(Cgrid &grid, Vec3 a, Vec3 b, u32 *result = nullptr) {
  std::vector<CellPos> visits;
  const u32 r = grid.RasteriseSegment(a, b, RecordVisit, &visits);
  if (result) *result = r;
  return visits;
}

// The id and the iterator both start at 0. NextObject fills id, advances the iterator and returns
// false past the last entry, so ids come out in slot order.
std::vector<u32> ListedObjects(const CgridCell &cell) {
  std::vector<u32> ids;
  u32 id = 0, it = 0;
  while (cell.NextObject(&id, &it)) ids.push_back(id);
  return ids;
}

// Walks the cell's edge list the same way; that list is kept apart from the objects.
std::vector<u32> ListedEdges(const CgridCell &cell) {
  std::vector<u32> ids;
  u32 id = 0, it = 0;
  while (cell.NextEdge(&id, &it)) ids.push_back(id);
  return ids;
}

// 25 cells per side over 300 units gives cells 12 units wide covering -150 to 150 on x and z, with
// the column taken from x and the row from z.
class ArenaGrid : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(grid.Init(25, 300.0f), 1u); }
  Cgrid grid;
};

}  // namespace

TEST(GridCell, ObjectListKeepsOneEntryPerIdAndReusesTheLastFreeSlot) {
  CgridCell cell;
  struct Step {
    char op;  // '+' add, '-' remove
    u32 id;
    u32 result;
  } steps[] = {
      {'+', 5, 1}, {'+', 5, 0},  // a duplicate is refused
      {'+', 7, 1}, {'+', 9, 1}, {'+', 0, 0},  // 0 is the free mark, never an id
      {'-', 5, 1}, {'-', 5, 0}, {'-', 42, 0},
      {'-', 7, 1},  // slots 0 and 1 are free now
      {'+', 11, 1},  // goes into slot 1, the last free slot seen
      {'+', 7, 1},  // then slot 0
      {'+', 13, 1},  // no free slot: appended
  };
  for (const Step &s : steps) {
    const u32 r = s.op == '+' ? cell.AddObject(s.id) : cell.RemoveObject(s.id);
    EXPECT_EQ(r, s.result) << s.op << s.id;
  }
  // Trace: after 5, 7 and 9 the slots are [5, 7, 9]. Removing 5 and 7 frees slots 0 and 1. 11
  // takes slot 1, 7 takes slot 0 and 13 is appended, so the slots read [7, 11, 9, 13].
  EXPECT_EQ(ListedObjects(cell), (std::vector<u32>{7, 11, 9, 13}));
}

// Unlike object ids, edge 0 is valid, so the edge list cannot use 0 as its free mark.
TEST(GridCell, EdgeZeroIsAnEdgeNotAFreeSlot) {
  CgridCell cell;
  EXPECT_EQ(cell.AddEdge(0), 1u);
  EXPECT_EQ(cell.AddEdge(0), 0u);
  EXPECT_EQ(cell.AddEdge(3), 1u);
  EXPECT_EQ(ListedEdges(cell), (std::vector<u32>{0, 3}));
  EXPECT_EQ(cell.RemoveEdge(0), 1u);
  EXPECT_EQ(cell.RemoveEdge(0), 0u);
  EXPECT_EQ(ListedEdges(cell), (std::vector<u32>{3}));
  // Edges and walls are separate lists.
  EXPECT_TRUE(ListedObjects(cell).empty());
}

TEST_F(ArenaGrid, StraightSegmentsVisitTheirCellsInOrder) {
  // 300 / 25 = 12.
  EXPECT_EQ(grid.GetCellSize(), 12.0f);
  // Inside one cell: that cell only.
  EXPECT_EQ(Walk(grid, {1, 0, 1}, {5, 0, 5}), (std::vector<CellPos>{{12, 12}}));

  std::vector<CellPos> row, column, backwards;
  for (u32 c = 0; c < 25; ++c) row.push_back({c, 12});
  for (u32 r = 0; r < 25; ++r) column.push_back({12, r});
  // c-- > 0 runs c from 24 down to 0 without wrapping the unsigned counter.
  for (u32 c = 25; c-- > 0;) backwards.push_back({c, 12});
  // x -149 gives 1 / 12, column 0; x 149 gives 299 / 12 = 24.9, column 24; z 3 gives 153 / 12, row
  // 12.
  EXPECT_EQ(Walk(grid, {-149, 0, 3}, {149, 0, 3}), row);
  // The exact lower bound -150 belongs to column 0.
  EXPECT_EQ(Walk(grid, {-150, 0, 3}, {149.9f, 0, 3}), row);
  EXPECT_EQ(Walk(grid, {149, 0, 3}, {-149, 0, 3}), backwards);
  EXPECT_EQ(Walk(grid, {3, 0, -150}, {3, 0, 149.9f}), column);
}

TEST_F(ArenaGrid, TheFarBoundBelongsToTheLastCell) {
  std::vector<CellPos> lastRow;
  for (u32 c = 0; c < 25; ++c) lastRow.push_back({c, 24});
  u32 result = 0;
  // At 150, (150 + 150) / 12 = 25 is one past the end; the point is kept in cell 24 rather than
  // refused.
  EXPECT_EQ(Walk(grid, {-150, 0, 150}, {150, 0, 150}, &result), lastRow);
  EXPECT_EQ(result, 1u);
  // A segment of zero length visits the one cell under it.
  EXPECT_EQ(Walk(grid, {150, 0, 150}, {150, 0, 150}), (std::vector<CellPos>{{24, 24}}));
  // A full diagonal corner to corner stays inside the grid.
  for (const CellPos &p : Walk(grid, {-150, 0, -150}, {150, 0, 150})) {
    EXPECT_LT(p.first, 25u);
    EXPECT_LT(p.second, 25u);
  }

  CgridCell *corner = grid.CellAt(150.0f, 150.0f);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->GetColumn(), 24u);
  EXPECT_EQ(corner->GetRow(), 24u);
  EXPECT_EQ(grid.CellAt(-150.0f, -150.0f), grid.CellAtIndex(0, 0));
  // x -138 gives 12 / 12, column 1; z 0 gives 150 / 12 = 12.5, row 12.
  EXPECT_EQ(grid.CellAt(-138.0f, 0.0f), grid.CellAtIndex(1, 12));
}

TEST_F(ArenaGrid, CoordinatesOutsideTheGridAreRefusedBeforeAnyIndexing) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 inf = std::numeric_limits<f32>::infinity();
  // 1e30 and -4e9 are finite but far outside; turned into cell indices they would not fit an
  // unsigned 32-bit value.
  const Vec3 bad[] = {{150.01f, 0, 0}, {0, 0, -150.01f}, {nan, 0, 0}, {0, 0, nan},
                      {inf, 0, 0},     {0, 0, -inf},     {1e30f, 0, 0}, {-4e9f, 0, 4e9f}};
  for (const Vec3 &p : bad) {
    // 7 is a marker, so the check below shows the walk really wrote 0.
    u32 result = 7;
    EXPECT_TRUE(Walk(grid, p, {0, 0, 0}, &result).empty()) << p.x << "," << p.z;
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(Walk(grid, {0, 0, 0}, p, &result).empty());
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(grid.CellAt(p.x, p.z), nullptr);
  }
  // A grid that was never given Init walks nothing and has no cells.
  Cgrid empty;
  u32 result = 7;
  EXPECT_TRUE(Walk(empty, {0, 0, 0}, {1, 0, 1}, &result).empty());
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(empty.CellAt(0, 0), nullptr);
  // Init refuses zero cells and a size that is negative or not a number, and the grid stays
  // without cells after each try.
  EXPECT_EQ(empty.Init(0, 300.0f), 0u);
  EXPECT_EQ(empty.Init(25, nan), 0u);
  EXPECT_EQ(empty.Init(25, -300.0f), 0u);
  EXPECT_EQ(empty.GetCellsPerSide(), 0u);
}

// The lookups around a sphere, a driver's look-around box and a spawn's way
// all ask for the cells of a ground box, kept inside [-150, 149] first.
TEST_F(ArenaGrid, ABoxVisitsItsCellsRowsOuterInsideTheLookupBounds) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 inf = std::numeric_limits<f32>::infinity();
  // Collects the cells VisitBox hands to the callback, in order.
  auto visits = [](const Cgrid &g, f32 minX, f32 minZ, f32 maxX, f32 maxZ) {
    std::vector<CellPos> cells;
    g.VisitBox(minX, minZ, maxX, maxZ, [&cells](const CgridCell &cell) {
      cells.push_back({cell.GetColumn(), cell.GetRow()});
    });
    return cells;
  };
  std::vector<CellPos> all;
  for (u32 r = 0; r < 25; ++r)
    for (u32 c = 0; c < 25; ++c) all.push_back({c, r});
  struct Case {
    const char *what;
    f32 minX, minZ, maxX, maxZ;
    std::vector<CellPos> cells;
  };
  // Traces: x -13 to 13 gives columns 137 / 12 = 11 to 163 / 12 = 13, and z -1 to 13 gives rows 12
  // to 13, visited row by row. 160 and 149.5 are cut to 149, column and row 24. -200 and -151 are
  // raised to -150, column and row 0, and -130 gives 1. A NaN bound, or a minimum above its
  // maximum, visits nothing.
  const Case cases[] = {
      {"inside one cell", 1, 1, 5, 5, {{12, 12}}},
      {"rows outer, columns inner", -13, -1, 13, 13, {{11, 12}, {12, 12}, {13, 12}, {11, 13}, {12, 13}, {13, 13}}},
      {"past +149 it stops at the last cell", 130, 130, 160, 149.5f, {{23, 23}, {24, 23}, {23, 24}, {24, 24}}},
      {"past -150 it starts at the first", -200, -151, -130, -130, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"the whole arena and beyond", -inf, -1e30f, inf, 1e30f, all},
      {"a bound that is not a number", nan, 0, 5, 5, {}},
      {"another", 0, 0, 5, nan, {}},
      {"upside down", 20, 20, -20, -20, {}},
  };
  for (const Case &c : cases) EXPECT_EQ(visits(grid, c.minX, c.minZ, c.maxX, c.maxZ), c.cells) << c.what;
  Cgrid empty;
  EXPECT_TRUE(visits(empty, -10, -10, 10, 10).empty());
}

// Random diagonals: the walk is a 4-connected path without repeats from one
// end's cell to the other's, covering every cell the segment really crosses,
// and the reverse segment visits exactly the same cells.
TEST_F(ArenaGrid, DiagonalsVisitTheSameContiguousCellsBothWays) {
  // A fixed seed keeps the 3000 segments the same on every run.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<f32> coord(-150.0f, 150.0f);
  std::uniform_real_distribution<f32> t01(0.0f, 1.0f);
  // The grid's own mapping, with 150 kept in the last cell.
  auto cellOf = [](f32 v) { return std::min<u32>(static_cast<u32>((v + 150.0f) / 12.0f), 24); };
  // Points within 0.002 of a cell width (about 0.024 units) of a grid line are skipped, since
  // rounding may place them in either neighbour.
  auto nearBoundary = [](f32 v) {
    const f32 s = (v + 150.0f) / 12.0f;
    return std::fabs(s - std::round(s)) < 0.002f;
  };
  for (int n = 0; n < 3000; ++n) {
    Vec3 a(coord(rng), 0, coord(rng)), b(coord(rng), 0, coord(rng));
    // Every third segment is short, its x within 15 units of a's, so the walk crosses only a few
    // cells. The next line skips those whose end left the arena, which Walk would refuse.
    if (n % 3 == 0) b = Vec3(a.x + (t01(rng) - 0.5f) * 30.0f, 0, std::clamp(b.z, -150.0f, 150.0f));
    if (n % 3 == 0 && (b.x < -150.0f || b.x > 150.0f)) continue;
    const std::vector<CellPos> forward = Walk(grid, a, b);
    const std::vector<CellPos> backward = Walk(grid, b, a);
    ASSERT_FALSE(forward.empty());
    const std::set<CellPos> cells(forward.begin(), forward.end());
    // A repeated cell would make the set smaller than the list.
    ASSERT_EQ(cells.size(), forward.size()) << "a cell visited twice";
    // Only the sets are compared; the order of the two walks is not.
    ASSERT_EQ(cells, std::set<CellPos>(backward.begin(), backward.end()));
    // Each step changes the column or the row by exactly one, never both, so a segment passing a
    // cell corner goes through a side neighbour.
    for (size_t i = 1; i < forward.size(); ++i) {
      const int dc = std::abs(static_cast<int>(forward[i].first) - static_cast<int>(forward[i - 1].first));
      const int dr = std::abs(static_cast<int>(forward[i].second) - static_cast<int>(forward[i - 1].second));
      ASSERT_EQ(dc + dr, 1) << "walk not contiguous at step " << i;
    }
    EXPECT_TRUE(cells.count({cellOf(a.x), cellOf(a.z)}));
    EXPECT_TRUE(cells.count({cellOf(b.x), cellOf(b.z)}));
    // 50 points along each segment must all lie in visited cells.
    for (int k = 0; k < 50; ++k) {
      const f32 t = t01(rng);
      const Vec3 p = a + (b - a) * t;
      if (nearBoundary(p.x) || nearBoundary(p.z)) continue;
      ASSERT_TRUE(cells.count({cellOf(p.x), cellOf(p.z)}))
          << "missed the cell under (" << p.x << ", " << p.z << ") of segment (" << a.x << ", " << a.z << ")-("
          << b.x << ", " << b.z << ")";
    }
  }
}

TEST_F(ArenaGrid, WallsEnterAndLeaveByHandleAndClearKillsThem) {
  CnodePools pools;
  // Binding the pools lets the grid reach the walls behind the ids it stores, which Clear needs in
  // order to kill them.
  grid.BindPools(&pools);
  CtrailSegment *wall = nullptr;
  ASSERT_EQ(pools.AllocSegment(&wall, 3), 1u);
  // The handle stored in the cells is the wall's id, passed to the callbacks by address.
  u32 id = wall->id;
  const Vec3 a(-20, 0.6f, -20), b(20, 0.6f, 15);
  ASSERT_EQ(grid.RasteriseSegment(a, b, GridAddObjectCallback, &id), 1u);
  EXPECT_EQ(ListedObjects(*grid.CellAt(-20, -20)), std::vector<u32>{id});
  EXPECT_EQ(ListedObjects(*grid.CellAt(20, 15)), std::vector<u32>{id});
  // The line crosses x 0 at z -2.5, which is row 12 like z 0, so cell (12, 12) holds the wall, and
  // its id resolves back to the same wall.
  EXPECT_EQ(pools.ResolveSegment(ListedObjects(*grid.CellAt(0, 0)).at(0)), wall);

  // Removing with the ends the other way round empties every cell again.
  ASSERT_EQ(grid.RasteriseSegment(b, a, GridRemoveObjectCallback, &id), 1u);
  // All 625 cells are checked, not just the ends.
  for (u32 r = 0; r < 25; ++r)
    for (u32 c = 0; c < 25; ++c) ASSERT_TRUE(ListedObjects(*grid.CellAtIndex(c, r)).empty());

  ASSERT_EQ(grid.RasteriseSegment(a, b, GridAddObjectCallback, &id), 1u);
  // Clear kills the listed wall and drops the cells, so the grid needs Init before it is used
  // again.
  grid.Clear();
  EXPECT_EQ(wall->alive, 0);
  EXPECT_EQ(grid.GetCellsPerSide(), 0u);
  EXPECT_EQ(grid.CellAt(0, 0), nullptr);
}

TEST_F(ArenaGrid, EdgesFollowTheirPoints) {
  // The seventh value is the point's height, which becomes the top of the edge quad: 2 for point 0
  // and 3 for point 1.
  const LevelPoint p0{-100, 0, -100, -100, 0, -100, 2.0f, 1};
  const LevelPoint p1{100, 0, -100, 100, 0, -100, 3.0f, 0};
  // AddPoint returns the new point's index.
  EXPECT_EQ(grid.AddPoint(p0), 0u);
  EXPECT_EQ(grid.AddPoint(p1), 1u);
  // An edge naming a point that does not exist is refused and not counted.
  EXPECT_EQ(grid.AddEdge(LevelEdge{0, 2, 1, 0xFFFFFFFFu}), 0u);  // no point 2
  EXPECT_EQ(grid.GetEdgeCount(), 0u);
  ASSERT_EQ(grid.AddEdge(LevelEdge{0, 1, 1, 0xFFFFFFFFu}), 1u);
  // The edge runs along z -100, so it is listed in the cells under that line and not at z -40.
  EXPECT_EQ(ListedEdges(*grid.CellAt(0, -100)), std::vector<u32>{0});
  EXPECT_TRUE(ListedEdges(*grid.CellAt(0, -40)).empty());

  Vec3 quad[4];
  // The corners come out as the second point at ground, the first at ground, then the second and
  // the first each raised by its own height.
  ASSERT_EQ(grid.GetEdgeQuad(quad, 0, 1), 1u);
  EXPECT_EQ(quad[0], Vec3(100, 0, -100));
  EXPECT_EQ(quad[1], Vec3(-100, 0, -100));
  EXPECT_EQ(quad[2], Vec3(100, 3, -100));
  EXPECT_EQ(quad[3], Vec3(-100, 2, -100));
  EXPECT_EQ(grid.GetEdgeQuad(quad, 0, 5), 0u);

  // Move point 0 the way sudden death does: out of the cells, move, back in.
  EXPECT_EQ(grid.RemoveAllEdges(), 1u);
  LevelPoint moved = p0;
  moved.z = -40;
  // SetPoint moves the point but keeps its initial position, as NextPoint shows below; there is no
  // point 2.
  EXPECT_EQ(grid.SetPoint(0, moved), 1u);
  EXPECT_EQ(grid.SetPoint(2, moved), 0u);
  // Rasterised again, the edge now runs from (-100, -40) to (100, -100). The far end's cells keep
  // it, the old start's cell loses it, and (-99, -41) shares column 4, row 9 with the new start.
  EXPECT_EQ(grid.AddAllEdges(), 1u);
  EXPECT_EQ(ListedEdges(*grid.CellAt(90, -100)), std::vector<u32>{0});
  EXPECT_TRUE(ListedEdges(*grid.CellAt(-90, -100)).empty());
  EXPECT_EQ(ListedEdges(*grid.CellAt(-99, -41)), std::vector<u32>{0});

  LevelPoint got{};
  u32 it = 0;
  // NextPoint reads the point at the iterator and advances it, so setting the iterator to 1 skips
  // to the second point, and the call after that finds none.
  ASSERT_EQ(grid.NextPoint(&got, &it), 1u);
  EXPECT_EQ(got.z, -40.0f);
  EXPECT_EQ(got.initialZ, -100.0f);
  it = 1;
  ASSERT_EQ(grid.NextPoint(&got, &it), 1u);
  EXPECT_EQ(got.x, 100.0f);
  EXPECT_EQ(grid.NextPoint(&got, &it), 0u);

  // An edge spoiled through its record is skipped, not read out of bounds.
  LevelEdge *edge = nullptr;
  it = 0;
  // NextEdge hands back a pointer into the grid's own record, so the write below changes the
  // stored edge.
  ASSERT_EQ(grid.NextEdge(&edge, &it), 1u);
  edge->b = 99;
  it = 0;
  // With point 99 absent, the call returns 0 instead of reading past the points, and removing all
  // edges still succeeds.
  EXPECT_EQ(grid.NextEdgeWithPoints(quad, &it), 0u);
  EXPECT_EQ(grid.RemoveAllEdges(), 1u);
}
