// What a vehicle sees ahead of it from a spawn point, on a level loaded into
// a grid: how much open floor lies along its heading before the first arena
// edge (rim or block), which other spawn point stands closest to that line,
// and how close two spawns' ways come. A driver who does not steer crosses
// the open floor and dies on the edge at its end; two spawns on one line
// drive into each other, and a way that crosses another's runs into the
// wall that the other's trail leaves there.
#pragma once
#include <cmath>
#include <vector>

#include "Game/world/Grid.h"
#include "Platform/math.h"

namespace fixture {

struct GroundSegment {
  f32 x0, z0, x1, z1;
};

// Every edge's ground line, as the level placed it.
inline std::vector<GroundSegment> GroundLines(const Cgrid &grid) {
  std::vector<GroundSegment> lines;
  Vec3 quad[4];
  for (u32 it = 0; grid.NextEdgeWithPoints(quad, &it);) lines.push_back({quad[1].x, quad[1].z, quad[0].x, quad[0].z});
  return lines;
}

// How far the ray from (x, z) along (hx, hz) runs before it meets an edge;
// `limit` when it meets none closer.
inline f32 OpenFloorAhead(f32 x, f32 z, f32 hx, f32 hz, const std::vector<GroundSegment> &lines, f32 limit = 1000) {
  const f32 length = std::hypot(hx, hz);
  if (length == 0) return 0;
  hx /= length;
  hz /= length;
  f32 nearest = limit;
  for (const GroundSegment &s : lines) {
    const f32 ex = s.x1 - s.x0, ez = s.z1 - s.z0;
    const f32 denominator = hx * ez - hz * ex;
    if (std::fabs(denominator) < 1e-6f) continue;
    const f32 wx = s.x0 - x, wz = s.z0 - z;
    const f32 t = (wx * ez - wz * ex) / denominator;  // along the ray
    const f32 u = (wx * hz - wz * hx) / denominator;  // along the edge
    if (t > 0 && u >= 0 && u <= 1 && t < nearest) nearest = t;
  }
  return nearest;
}

struct SpawnAhead {
  i32 other = -1;      // the spawn closest to the line ahead, -1 for none
  f32 sideways = 1e9f;  // its distance from the line
  f32 along = 0;       // how far down the line it stands
};

// The other spawn closest to the line ahead of spawn `index`, counting only
// those standing in front of it and before `reach`.
template <typename Spawn>
SpawnAhead ClosestSpawnAhead(const std::vector<Spawn> &spawns, size_t index, f32 reach) {
  SpawnAhead found;
  const Vec3 &p = spawns[index].position;
  f32 hx = spawns[index].heading.x, hz = spawns[index].heading.z;
  const f32 length = std::hypot(hx, hz);
  if (length == 0) return found;
  hx /= length;
  hz /= length;
  for (size_t j = 0; j < spawns.size(); ++j) {
    if (j == index) continue;
    const f32 dx = spawns[j].position.x - p.x, dz = spawns[j].position.z - p.z;
    const f32 along = dx * hx + dz * hz;
    if (along <= 0 || along > reach) continue;
    const f32 sideways = std::fabs(dx * hz - dz * hx);
    if (sideways < found.sideways) found = {static_cast<i32>(j), sideways, along};
  }
  return found;
}

// The ground-plane distance from (px, pz) to the segment a-b.
inline f32 DistanceToSegment(f32 px, f32 pz, f32 ax, f32 az, f32 bx, f32 bz) {
  const f32 dx = bx - ax, dz = bz - az;
  const f32 lengthSquared = dx * dx + dz * dz;
  f32 t = lengthSquared > 0 ? ((px - ax) * dx + (pz - az) * dz) / lengthSquared : 0;
  t = std::fmax(0.0f, std::fmin(1.0f, t));
  return std::hypot(ax + t * dx - px, az + t * dz - pz);
}

// How close the ways of two spawns come over their first `reach` metres
// straight ahead: 0 when they cross.
template <typename Spawn>
f32 WayGap(const Spawn &a, const Spawn &b, f32 reach) {
  const auto end = [reach](const Spawn &s, f32 *x, f32 *z) {
    const f32 length = std::hypot(s.heading.x, s.heading.z);
    *x = s.position.x + (length > 0 ? s.heading.x / length * reach : 0);
    *z = s.position.z + (length > 0 ? s.heading.z / length * reach : 0);
  };
  const f32 ax = a.position.x, az = a.position.z, cx = b.position.x, cz = b.position.z;
  f32 bx, bz, dx, dz;
  end(a, &bx, &bz);
  end(b, &dx, &dz);
  // Which side of a line a point stands on.
  const auto side = [](f32 x0, f32 z0, f32 x1, f32 z1, f32 px, f32 pz) {
    return (x1 - x0) * (pz - z0) - (z1 - z0) * (px - x0);
  };
  const f32 s1 = side(ax, az, bx, bz, cx, cz), s2 = side(ax, az, bx, bz, dx, dz);
  const f32 s3 = side(cx, cz, dx, dz, ax, az), s4 = side(cx, cz, dx, dz, bx, bz);
  if (((s1 > 0) != (s2 > 0)) && ((s3 > 0) != (s4 > 0))) return 0;
  return std::fmin(std::fmin(DistanceToSegment(ax, az, cx, cz, dx, dz), DistanceToSegment(bx, bz, cx, cz, dx, dz)),
                   std::fmin(DistanceToSegment(cx, cz, ax, az, bx, bz), DistanceToSegment(dx, dz, ax, az, bx, bz)));
}

}  // namespace fixture
