#include "Engine/util/Geometry.h"

#include <cmath>
#include <initializer_list>

namespace {

enum { kTop, kBottom, kRight, kLeft };

f32 Dot3(const f32 *a, const f32 *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Sub3(const f32 *a, const f32 *b, f32 *out) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

// 0 <= (p - origin) . dir <= |dir|^2: p projects onto the segment origin + s dir.
bool ProjectsOnto(const f32 *p, const f32 *origin, const f32 *dir, f32 dirLengthSq) {
  f32 w[3];
  Sub3(p, origin, w);
  f32 s = Dot3(w, dir);
  return s >= 0.0f && s <= dirLengthSq;
}

f32 GroundLength(f32 x, f32 z) { return std::sqrt(x * x + z * z); }

// Where the ray o + t d (d of length 1) first enters the circle of radius r
// around c, for t >= 0; negative when it never does ahead. The ray starts
// outside the circle.
f32 RayEntersCircle(f32 ox, f32 oz, f32 dx, f32 dz, f32 cx, f32 cz, f32 r) {
  const f32 fx = ox - cx, fz = oz - cz;
  const f32 b = fx * dx + fz * dz;
  const f32 c = fx * fx + fz * fz - r * r;
  const f32 disc = b * b - c;
  if (disc < 0.0f) return -1.0f;
  const f32 t = -b - std::sqrt(disc);
  return t >= 0.0f ? t : -1.0f;
}

}  // namespace

f64 AngleBetween(const f32 *a, const f32 *b) {
  f64 lengths = std::sqrt(static_cast<f64>(Dot3(a, a))) * std::sqrt(static_cast<f64>(Dot3(b, b)));
  if (!(lengths > 0.0)) return 0.0;
  f64 c = Dot3(a, b) / lengths;
  // Rounding can push the cosine of (anti)parallel vectors just past 1.
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  return std::acos(c);
}

bool PointInRect(const f32 *point, const f32 *rect) {
  f32 x = point[0], y = point[1];
  return !(x > rect[kRight] || x < rect[kLeft] || y > rect[kBottom] || y < rect[kTop]);
}

bool RectsOverlap(const f32 *a, const f32 *b) {
  return !(a[kLeft] > b[kRight] || a[kRight] < b[kLeft] || a[kTop] > b[kBottom] ||
           a[kBottom] < b[kTop]);
}

bool SpheresOverlap(const f32 *a, const f32 *b) {
  f32 d[3];
  Sub3(a, b, d);
  return std::sqrt(Dot3(d, d)) <= a[3] + b[3];
}

bool SegmentHitsSphere(const f32 *sphere, const f32 *segment) {
  const f32 *p0 = segment;
  const f32 *p1 = segment + 3;
  f32 d[3], f[3];
  Sub3(p1, p0, d);
  Sub3(p0, sphere, f);
  f32 a = Dot3(d, d);
  f32 b = 2.0f * Dot3(d, f);
  if (a == 0.0f) return false;
  f64 r = sphere[3];
  f64 disc = static_cast<f64>(b) * b - 4.0 * a * (Dot3(f, f) - r * r);
  if (disc < 0.0) return false;
  f64 s = std::sqrt(disc);
  // The line is inside the sphere for t in [tLow, tHigh]; it hits when that
  // interval meets [0, 1].
  if ((s - b) / (2.0 * a) < 0.0) return false;
  return (-b - s) / (2.0 * a) <= 1.0;
}

bool SegmentsIntersect2D(const f32 *a, const f32 *b, f32 *t, f32 *u) {
  const f32 *a0 = a, *a1 = a + 3;
  const f32 *b0 = b, *b1 = b + 3;
  f32 dA[3], dB[3], w[3];
  Sub3(a1, a0, dA);
  Sub3(b1, b0, dB);
  Sub3(b0, a0, w);
  f32 cross = dB[0] * dA[2] - dB[2] * dA[0];

  if (cross > -0.05f && cross < 0.05f) {
    f32 lenA = Dot3(dA, dA);
    f32 lenB = Dot3(dB, dB);
    return ProjectsOnto(b0, a0, dA, lenA) || ProjectsOnto(b1, a0, dA, lenA) ||
           ProjectsOnto(a0, b0, dB, lenB) || ProjectsOnto(a1, b0, dB, lenB);
  }

  f32 tA = (w[2] * dB[0] - w[0] * dB[2]) / cross;
  f32 uB = (w[2] * dA[0] - w[0] * dA[2]) / cross;
  if (tA < 0.0f || tA > 1.0f || uB < 0.0f || uB > 1.0f) return false;
  if (t) *t = tA;
  if (u) *u = uB;
  return true;
}

bool SweptSpheresHit(const f32 *sphereA, const f32 *velocityA, const f32 *sphereB,
                     const f32 *velocityB, f32 *time) {
  f32 p[3], v[3];
  Sub3(sphereA, sphereB, p);
  Sub3(velocityA, velocityB, v);
  f64 reach = static_cast<f64>(sphereA[3]) + sphereB[3];
  f64 c = Dot3(p, p) - reach * reach;
  f32 a = Dot3(v, v);
  if (a == 0.0f) {
    // No relative motion: the distance never changes.
    if (c > 0.0) return false;
    if (time) *time = 0.0f;
    return true;
  }
  f32 b = 2.0f * Dot3(p, v);
  f64 disc = static_cast<f64>(b) * b - 4.0 * a * c;
  if (disc < 0.0) return false;
  f64 s = std::sqrt(disc);
  f64 tHigh = (s - b) / (2.0 * a);
  if (tHigh < 0.0) return false;
  if (time) {
    f64 tLow = (-b - s) / (2.0 * a);
    *time = static_cast<f32>(tLow >= 0.0 ? tLow : tHigh);
  }
  return true;
}

f64 PointSegmentDistance2D(const f32 *point, const f32 *segment) {
  f64 px = point[0], pz = point[2];
  f64 x0 = segment[0], z0 = segment[2];
  f64 x1 = segment[3], z1 = segment[5];
  f64 dx = x1 - x0, dz = z1 - z0;
  if (dx * (px - x0) + dz * (pz - z0) < 0.0) return std::hypot(px - x0, pz - z0);
  if (-dx * (px - x1) - dz * (pz - z1) < 0.0) return std::hypot(px - x1, pz - z1);
  f64 length = std::hypot(dx, dz);
  // A segment of zero length is its one point.
  if (length == 0.0) return std::hypot(px - x0, pz - z0);
  return std::fabs(dx * (pz - z0) - dz * (px - x0)) / length;
}

f32 DistanceToSegment(const Vec3 &p, const Vec3 &a, const Vec3 &b, Vec3 *closest) {
  const f32 abx = b.x - a.x, abz = b.z - a.z;
  const f32 apx = p.x - a.x, apz = p.z - a.z;
  const f32 length = GroundLength(abx, abz);
  if (length == 0.0f || abx * apx + abz * apz < 0.0f) {
    *closest = a;
    return GroundLength(apx, apz);
  }
  const f32 bpx = p.x - b.x, bpz = p.z - b.z;
  if (-abx * bpx - abz * bpz < 0.0f) {
    *closest = b;
    return GroundLength(bpx, bpz);
  }
  const f32 nx = -abz / length, nz = abx / length;
  const f32 t = nx * apx + nz * apz;
  *closest = Vec3(p.x - nx * t, p.y, p.z - nz * t);
  return std::fabs(t);
}

f32 GroundSweepToSegment(const Vec3 &from, const Vec3 &direction, f32 reach, f32 radius, const Vec3 &a,
                         const Vec3 &b) {
  Vec3 closest;
  const f32 start = DistanceToSegment(from, a, b, &closest);
  // Written so that a distance that is not a number touches nothing.
  if (start <= radius) return 0.0f;
  if (!(start < 1e30f)) return -1.0f;
  const f32 ox = from.x, oz = from.z, dx = direction.x, dz = direction.z;
  // The disc's centre meets the segment's rim: the circles at its ends, or
  // the two sides parallel to it, `radius` away.
  f32 best = -1.0f;
  const auto take = [&best](f32 t) {
    if (t >= 0.0f && (best < 0.0f || t < best)) best = t;
  };
  take(RayEntersCircle(ox, oz, dx, dz, a.x, a.z, radius));
  take(RayEntersCircle(ox, oz, dx, dz, b.x, b.z, radius));
  const f32 ex = b.x - a.x, ez = b.z - a.z;
  const f32 length = GroundLength(ex, ez);
  if (length > 0.0f) {
    const f32 ux = ex / length, uz = ez / length;
    const f32 nx = -uz, nz = ux;
    const f32 side = (ox - a.x) * nx + (oz - a.z) * nz;  // signed distance from the line
    const f32 rate = dx * nx + dz * nz;
    if (rate != 0.0f) {
      for (const f32 offset : {radius, -radius}) {
        const f32 t = (offset - side) / rate;
        if (!(t >= 0.0f)) continue;
        const f32 along = (ox + dx * t - a.x) * ux + (oz + dz * t - a.z) * uz;
        if (along >= 0.0f && along <= length) take(t);
      }
    }
  }
  return best <= reach ? best : -1.0f;
}
