#include "Game/world/Shards.h"

#include <algorithm>
#include <cmath>

#include "Engine/graphics/PrimitiveBatches.h"
#include "Engine/util/Timer.h"
#include "Game/world/SuddenDeath.h"
#include "Platform/random.h"

int Cshard::Init(const Vec3 &at, const Vec3 &axis, const Vec3 offsets[4], const Vec3 &v, const Vec3 &a, f32 life,
                 const f32 rgba[4]) {
  f32 lengths = 0.0f;
  for (int k = 0; k < 4; ++k) {
    corners[k] = offsets[k];
    lengths += Vec3Length(offsets[k]);
    colour[k] = rgba[k];
  }
  centre = at;
  spinAxis = Vec3Normalize(axis);
  velocity = v;
  acceleration = a;
  lifetime = life;
  radius = lengths * 0.25f;
  angle = 0.0f;
  birthTick = GetFrameCount();
  lastUpdateTick = birthTick;
  return 1;
}

int Cshard::Update(u32 now, CprimitiveBatches *batches, i32 group) {
  const f32 age = static_cast<f32>(now - birthTick) / 60.0f;
  // Written so that a lifetime that is not a number ends the shard too.
  if (!(age < lifetime)) return 0;

  const f32 dt = static_cast<f32>(now - lastUpdateTick) / 60.0f;
  // It rolls: a quarter of a turn per quarter circumference flown. A shard
  // of no size (from a wall of no length) has nothing to roll on.
  if (radius > 0.0f) angle += Vec3Length(velocity) / radius * dt;
  centre += velocity * dt;
  velocity += acceleration * dt;
  lastUpdateTick = now;

  const Mat4 spin = MatrixRotationAxis(spinAxis, angle);
  Vec3 world[4];
  for (int k = 0; k < 4; ++k) world[k] = Vec3TransformNormal(corners[k], spin) + centre;
  if (batches) batches->AddQuad(group, world[3], world[2], world[1], world[0], ColourToArgb(colour), 1);
  return 1;
}

namespace {

// Random value in [a, b], the game's way.
f32 Rand(f32 a, f32 b) { return GameRandRange(a, b); }
// +1 or -1.
f32 RandomSign() { return (GameRand() & 1) ? -1.0f : 1.0f; }

// How a wall lies and how its pieces are thrown: along the wall (e1), down
// it (e2), its normal turned to face the direction of the blow (n), the
// rotation that takes n onto that direction (R), and the pieces' colour.
struct WallFrame {
  Vec3 e1, e2, n;
  Vec3 direction;
  Mat4 turn;
  f32 colour[4];
};

WallFrame FrameOf(const CtrailSegment &wall, const Vec3 &direction) {
  WallFrame f;
  f.direction = direction;
  f.e1 = Vec3Normalize(wall.corners[3] - wall.corners[2]);
  f.e2 = Vec3Normalize(wall.corners[0] - wall.corners[2]);
  // A wall of no length (cut while its vehicle stood still) has no direction
  // along it: stand it across the blow, so its pieces still fly forwards.
  if (f.e1 == Vec3()) {
    f.e1 = Vec3Normalize(Vec3(-direction.z, 0.0f, direction.x));
    if (f.e1 == Vec3()) f.e1 = Vec3(1, 0, 0);
  }
  if (f.e2 == Vec3()) f.e2 = Vec3(0, -1, 0);
  f.n = Vec3Normalize(Vec3Cross(f.e1, f.e2));
  if (Vec3Dot(f.n, direction) < 0.0f) f.n = -f.n;
  // When the blow already runs along the normal the axis is zero and the
  // turn is none. The angle is taken to the unit direction and clamped, so
  // it is never the arc cosine of something past 1.
  const Vec3 unit = Vec3Normalize(direction);
  const f32 cosine = std::clamp(Vec3Dot(f.n, unit), -1.0f, 1.0f);
  f.turn = MatrixRotationAxis(Vec3Cross(f.n, unit), std::acos(cosine));

  // A wall near the end of its life is nearly black, and its pieces with it.
  // A wall with no lifetime is at its end already.
  const u32 age = GetFrameCount() - wall.birthTick;
  const f64 span = wall.lifetime > 0 ? 60.0 * static_cast<f64>(wall.lifetime) : 0.0;
  const f32 fade = span > 0.0 ? static_cast<f32>(std::clamp(1.0 - static_cast<f64>(age) / span, 0.0, 1.0)) : 0.0f;
  for (int k = 0; k < 4; ++k) f.colour[k] = wall.colour[k] * fade;
  return f;
}

// The launch direction of a piece whose unturned lean is `blend`.
Vec3 LaunchDirection(const WallFrame &f, const Vec3 &blend) {
  return Vec3Normalize(Vec3TransformNormal(blend, f.turn) + f.direction);
}

// The lean of a piece near a corner: away from the wall's middle, g = -1 up
// (+1 down), h = -1 towards the first point (+1 towards the second).
Vec3 CornerBlend(const WallFrame &f, f32 g, f32 h) {
  const f32 s = Rand(0.0f, 1.0f);
  const f32 t = Rand(0.0f, 1.0f);
  return f.n * (1.0f - s - t) + f.e2 * (t * g) + f.e1 * (s * h);
}

Vec3 EdgeBlend(const WallFrame &f, const Vec3 &lean) {
  const f32 s = Rand(0.0f, 1.0f);
  return f.n * (1.0f - s) + lean * s;
}

// One piece from its four cut points (ordered as a wall's corners: two
// along the lower edge, then the two above them). 0 when pool C is dry.
int Launch(CnodePools *pools, const Vec3 points[4], const Vec3 &axis, const Vec3 &velocity, const Vec3 &acceleration,
           f32 lifetime, const f32 colour[4]) {
  Cshard *shard = nullptr;
  if (!pools || !pools->AllocPiece(&shard)) return 0;
  const Vec3 centre = (points[0] + points[1] + points[2] + points[3]) * 0.25f;
  const Vec3 offsets[4] = {points[0] - centre, points[1] - centre, points[2] - centre, points[3] - centre};
  return shard->Init(centre, axis, offsets, velocity, acceleration, lifetime, colour);
}

// The piece between grid rows r, r + 1 and columns c, c + 1 of cut points
// (row 0 along the top, column 0 at the first point).
template <int N>
void PieceOf(const Vec3 (&grid)[N][N], int r, int c, Vec3 out[4]) {
  out[0] = grid[r + 1][c];
  out[1] = grid[r + 1][c + 1];
  out[2] = grid[r][c];
  out[3] = grid[r][c + 1];
}

// The corners in the order their cut points are drawn, with where each sits
// in the grid and which way is inwards from it: top-first (c3), top-second
// (c4), ground-first (c1), ground-second (c2).
struct CornerPlace {
  int wallCorner;  // index into CtrailSegment::corners
  int row, column;  // the corner's own place in an n x n grid, 0 or last
  f32 alongU, alongV;  // +1 or -1: inwards along the top edge and down the side
  f32 g, h;  // the lean away from the middle
};
constexpr CornerPlace kCorners[4] = {
    {2, 0, 0, 1, 1, -1, -1},
    {3, 0, 1, -1, 1, -1, 1},
    {0, 1, 0, 1, -1, 1, -1},
    {1, 1, 1, -1, -1, 1, 1},
};

// Cuts the points near each corner into `grid` (last = its last index):
// one on the corner's top or bottom edge, one on its side, one inside.
// Returns, per corner, the side point and the edge point.
template <int N>
void CutCorners(const CtrailSegment &wall, Vec3 (&grid)[N][N], f32 low, f32 high, Vec3 sidePoint[4],
                Vec3 edgePoint[4]) {
  const Vec3 U = wall.corners[3] - wall.corners[2];
  const Vec3 V = wall.corners[0] - wall.corners[2];
  const int last = N - 1;
  for (int k = 0; k < 4; ++k) {
    const CornerPlace &p = kCorners[k];
    const Vec3 &corner = wall.corners[p.wallCorner];
    const int r = p.row ? last : 0, c = p.column ? last : 0;
    const int ri = p.row ? last - 1 : 1, ci = p.column ? last - 1 : 1;
    const f32 a = Rand(low, high), b = Rand(low, high), cu = Rand(low, high), dv = Rand(low, high);
    grid[r][c] = corner;
    grid[r][ci] = corner + U * (a * p.alongU);
    grid[ri][c] = corner + V * (b * p.alongV);
    grid[ri][ci] = corner + U * (cu * p.alongU) + V * (dv * p.alongV);
    sidePoint[k] = grid[ri][c];
    edgePoint[k] = grid[r][ci];
  }
}

}  // namespace

int CtrailSegment::ShatterOnImpact(const Vec3 &direction, f32 impactSpeed) {
  const WallFrame f = FrameOf(*this, direction);
  Vec3 grid[4][4];
  Vec3 sidePoint[4], edgePoint[4];
  CutCorners(*this, grid, 0.25f, 0.5f, sidePoint, edgePoint);

  auto flight = [&](const Vec3 &d, f32 speed, const Vec3 &axis, const Vec3 points[4]) {
    const Vec3 v = d * speed;
    const f32 r1 = Rand(0.0f, 0.5f), r2 = Rand(0.75f, 1.25f), r3 = Rand(0.0f, 0.5f);
    // They slow down and sink.
    const Vec3 acceleration(-r1 * v.x, -r2 * std::fabs(v.y), -r3 * v.z);
    const f32 lifetime = Rand(2.5f, 3.5f);
    return Launch(ownerPool, points, axis, v, acceleration, lifetime, f.colour);
  };

  Vec3 piece[4];
  // Corner pieces, spinning about their diagonal.
  const int cornerCell[4][2] = {{0, 0}, {0, 2}, {2, 0}, {2, 2}};
  for (int k = 0; k < 4; ++k) {
    const Vec3 d = LaunchDirection(f, CornerBlend(f, kCorners[k].g, kCorners[k].h));
    const f32 speed = Rand(1.5f, 2.0f) * Vec3Dot(d, direction) * impactSpeed;
    const Vec3 axis = (edgePoint[k] - sidePoint[k]) * RandomSign();
    PieceOf(grid, cornerCell[k][0], cornerCell[k][1], piece);
    if (!flight(d, speed, axis, piece)) return 0;
  }
  // Edge pieces: top strip, first point's side, second point's side, bottom
  // strip, each leaning and spinning along its own vector.
  const int edgeCell[4][2] = {{0, 1}, {1, 0}, {1, 2}, {2, 1}};
  const Vec3 lean[4] = {-f.e2, -f.e2, -f.e1, f.e1};
  for (int k = 0; k < 4; ++k) {
    const Vec3 d = LaunchDirection(f, EdgeBlend(f, lean[k]));
    const f32 speed = Rand(1.5f, 2.0f) * Vec3Dot(d, direction) * impactSpeed;
    const Vec3 axis = lean[k] * RandomSign();
    PieceOf(grid, edgeCell[k][0], edgeCell[k][1], piece);
    if (!flight(d, speed, axis, piece)) return 0;
  }
  // The centre piece goes straight along the blow.
  const f32 speed = Rand(1.5f, 2.0f) * impactSpeed;
  const Vec3 axis = direction * RandomSign();
  PieceOf(grid, 1, 1, piece);
  return flight(direction, speed, axis, piece);
}

int CtrailSegment::ShatterInBlast(const Vec3 &direction) {
  const WallFrame f = FrameOf(*this, direction);
  const Vec3 U = corners[3] - corners[2];
  const Vec3 V = corners[0] - corners[2];
  Vec3 grid[5][5];
  Vec3 sidePoint[4], edgePoint[4];
  CutCorners(*this, grid, 0.25f, 0.35f, sidePoint, edgePoint);

  // A cut in the middle of each edge, with an inner point next to it: in
  // from the edge by part of the crossing edge, shifted a little along its
  // own.
  grid[0][2] = corners[2] + U * Rand(0.4f, 0.6f);
  grid[4][2] = corners[0] + U * Rand(0.4f, 0.6f);
  grid[2][0] = corners[2] + V * Rand(0.4f, 0.6f);
  grid[2][4] = corners[3] + V * Rand(0.4f, 0.6f);
  grid[1][2] = grid[0][2] + V * Rand(0.25f, 0.35f) + U * Rand(-0.1f, 0.1f);
  grid[3][2] = grid[4][2] - V * Rand(0.25f, 0.35f) + U * Rand(-0.1f, 0.1f);
  grid[2][1] = grid[2][0] + U * Rand(0.25f, 0.35f) + V * Rand(-0.1f, 0.1f);
  grid[2][3] = grid[2][4] - U * Rand(0.25f, 0.35f) + V * Rand(-0.1f, 0.1f);
  // The middle of the four: inside the wall whatever the draws.
  grid[2][2] = (grid[1][2] + grid[3][2] + grid[2][1] + grid[2][3]) * 0.25f;

  auto flight = [&](const Vec3 &blend, f32 lifetime, const Vec3 points[4]) {
    const Vec3 d = LaunchDirection(f, blend);
    // The blast has no speed of its own: the pieces pop out and fall.
    const Vec3 v = d * (Rand(1.5f, 2.0f) * Vec3Dot(d, direction));
    const f32 r1 = Rand(0.05f, 0.15f), r2 = Rand(0.75f, 1.25f), r3 = Rand(0.05f, 0.15f), r4 = Rand(0.05f, 0.15f);
    const Vec3 acceleration(-r1 * v.x, -10.0f * r2 - r3 * v.y, -r4 * v.z);
    const f32 u = Rand(-1.0f, 1.0f), w = Rand(-1.0f, 1.0f);
    const Vec3 axis = f.e2 * u + f.e1 * w;
    return Launch(ownerPool, points, axis, v, acceleration, lifetime, f.colour);
  };

  Vec3 piece[4];
  const int cornerCell[4][2] = {{0, 0}, {0, 3}, {3, 0}, {3, 3}};
  for (int k = 0; k < 4; ++k) {
    PieceOf(grid, cornerCell[k][0], cornerCell[k][1], piece);
    const Vec3 blend = CornerBlend(f, kCorners[k].g, kCorners[k].h);
    if (!flight(blend, Rand(0.5f, 2.0f), piece)) return 0;
  }
  // Edge pieces lean straight out of their edge.
  struct EdgePiece {
    int row, column;
    Vec3 lean;
  };
  const EdgePiece edges[8] = {{0, 1, -f.e2}, {0, 2, -f.e2}, {1, 0, -f.e1}, {2, 0, -f.e1},
                              {1, 3, f.e1},  {2, 3, f.e1},  {3, 1, f.e2},  {3, 2, f.e2}};
  for (const EdgePiece &e : edges) {
    PieceOf(grid, e.row, e.column, piece);
    const Vec3 blend = EdgeBlend(f, e.lean);
    if (!flight(blend, Rand(0.5f, 1.5f), piece)) return 0;
  }
  // Centre pieces lean away from the middle like the corner they face.
  const int centreCell[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
  for (int k = 0; k < 4; ++k) {
    PieceOf(grid, centreCell[k][0], centreCell[k][1], piece);
    const Vec3 blend = CornerBlend(f, kCorners[k].g, kCorners[k].h);
    if (!flight(blend, Rand(0.5f, 1.0f), piece)) return 0;
  }
  return 1;
}
