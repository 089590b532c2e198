// Hit tests of collisions, the 2D layer and the cameras, with the touching
// cases that decide a collision.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/util/Geometry.h"

namespace {

// Table-driven tests of the free hit-test functions in Geometry.h. Rectangles are {top, bottom,
// right, left} with y growing downward. Spheres are {x, y, z, radius}, and segments are two xyz
// points. The 2D segment and ground functions use x and z and ignore y. Touching at an edge, end
// or surface counts as a hit throughout, and degenerate input (zero vectors, zero-length or
// parallel segments, no relative motion) has its own expected answer.
constexpr double kPiD = 3.14159265358979323846;

// Angles are in radians, and a zero-length vector gives 0 rather than NaN.
TEST(Geometry, AngleBetween) {
  struct Case {
    f32 a[3], b[3];
    double angle;
  } cases[] = {
      {{1, 0, 0}, {0, 0, 1}, kPiD / 2},
      {{1, 0, 0}, {3, 0, 0}, 0},
      {{1, 0, 0}, {-2, 0, 0}, kPiD},
      {{1, 1, 0}, {1, 0, 0}, kPiD / 4},
      // Nearly parallel: the cosine rounds past 1 and must still give a number.
      {{0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}, 0},
      {{0.1f, 0.2f, 0.3f}, {-0.1f, -0.2f, -0.3f}, kPiD},
      {{0, 0, 0}, {1, 0, 0}, 0},
  };
  for (const Case &c : cases) {
    double angle = AngleBetween(c.a, c.b);
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_NEAR(angle, c.angle, 1e-3) << c.a[0] << "," << c.a[1] << "," << c.a[2];
  }
}

TEST(Geometry, PointsAndRectanglesTouching) {
  // Top 0.2 is above bottom 0.4, so a point (x, y) is inside when 0.5 ≤ x ≤ 0.8 and 0.2 ≤ y ≤ 0.4.
  const f32 rect[4] = {0.2f, 0.4f, 0.8f, 0.5f};  // top, bottom, right, left
  struct PointCase {
    f32 p[2];
    bool inside;
  } points[] = {
      {{0.6f, 0.3f}, true},   {{0.5f, 0.2f}, true},   {{0.8f, 0.4f}, true},  // corners count
      {{0.49f, 0.3f}, false}, {{0.81f, 0.3f}, false}, {{0.6f, 0.19f}, false},
      {{0.6f, 0.41f}, false},
  };
  for (const PointCase &c : points) EXPECT_EQ(PointInRect(c.p, rect), c.inside) << c.p[0] << "," << c.p[1];

  struct RectCase {
    f32 r[4];
    bool overlap;
  } rects[] = {
      {{0.4f, 0.6f, 0.8f, 0.5f}, true},   // shares the bottom edge
      {{0.2f, 0.4f, 0.5f, 0.1f}, true},   // shares the left edge
      {{0.0f, 1.0f, 1.0f, 0.0f}, true},   // contains it
      {{0.25f, 0.3f, 0.6f, 0.55f}, true}, // inside it
      {{0.41f, 0.6f, 0.8f, 0.5f}, false}, // just below
      {{0.2f, 0.4f, 0.49f, 0.1f}, false}, // just left
      {{0.2f, 0.4f, 0.9f, 0.81f}, false}, // just right
      {{0.0f, 0.19f, 0.8f, 0.5f}, false}, // just above
  };
  for (const RectCase &c : rects) {
    EXPECT_EQ(RectsOverlap(c.r, rect), c.overlap) << c.r[0] << "," << c.r[1] << "," << c.r[2] << "," << c.r[3];
    // Each case is also run with the arguments swapped, so the overlap test must be symmetric.
    EXPECT_EQ(RectsOverlap(rect, c.r), c.overlap) << "swapped";
  }
}

TEST(Geometry, SpheresTouchingOverlap) {
  // A unit sphere at the origin. For {3,0,0,2}, the centre distance 3 equals the radius sum 1+2,
  // so it counts as touching.
  const f32 a[4] = {0, 0, 0, 1};
  struct Case {
    f32 b[4];
    bool overlap;
  } cases[] = {
      {{3, 0, 0, 2}, true},     // surfaces touch
      {{0, 0, -2.5f, 1.5f}, true},
      {{3.01f, 0, 0, 2}, false},
      {{0, 0.5f, 0, 0.1f}, true},  // inside
  };
  for (const Case &c : cases) EXPECT_EQ(SpheresOverlap(a, c.b), c.overlap) << c.b[0] << "," << c.b[2];
}

TEST(Geometry, SegmentAgainstSphere) {
  // A zero-length segment is expected never to hit, even when it lies inside the sphere.
  const f32 sphere[4] = {0, 0, 0, 1};
  struct Case {
    const char *name;
    f32 seg[6];
    bool hit;
  } cases[] = {
      {"ends on the surface", {-3, 0, 0, -1, 0, 0}, true},
      {"starts on the surface", {0, 0, 1, 0, 0, 4}, true},
      {"stops short", {-3, 0, 0, -1.001f, 0, 0}, false},
      {"passes through", {-3, 0, 0, 3, 0, 0}, true},
      {"grazes the side", {-3, 1, 0, 3, 1, 0}, true},
      {"passes beside", {-3, 1.01f, 0, 3, 1.01f, 0}, false},
      {"wholly inside", {-0.2f, 0, 0, 0.2f, 0, 0}, true},
      {"points away", {2, 0, 0, 5, 0, 0}, false},
      {"zero length inside", {0.5f, 0, 0, 0.5f, 0, 0}, false},
      {"zero length outside", {5, 0, 0, 5, 0, 0}, false},
  };
  for (const Case &c : cases) EXPECT_EQ(SegmentHitsSphere(sphere, c.seg), c.hit) << c.name;
}

TEST(Geometry, SegmentsCrossingFromAbove) {
  struct Case {
    const char *name;
    f32 a[6], b[6];
    bool hit;
    // t runs along a and u along b, from 0 at the first point to 1 at the second.
    f32 t, u;  // checked on hits outside the parallel branch
  } cases[] = {
      {"cross in the middle", {-1, 0, 0, 1, 0, 0}, {0, 0, -1, 0, 0, 1}, true, 0.5f, 0.5f},
      {"height is ignored", {-1, 5, 0, 1, 5, 0}, {0, -3, -1, 0, 7, 1}, true, 0.5f, 0.5f},
      {"touch at t = 1, u = 0", {0, 0, 0, 2, 0, 0}, {2, 0, 0, 2, 0, 3}, true, 1.0f, 0.0f},
      {"stop short", {0, 0, 0, 1.9f, 0, 0}, {2, 0, -1, 2, 0, 1}, false, 0, 0},
      {"beyond b's end", {-1, 0, 2, 1, 0, 2}, {0, 0, -1, 0, 0, 1}, false, 0, 0},
  };
  for (const Case &c : cases) {
    // Preset to -7 so the test can see that a miss leaves the outputs unwritten.
    f32 t = -7, u = -7;
    EXPECT_EQ(SegmentsIntersect2D(c.a, c.b, &t, &u), c.hit) << c.name;
    if (c.hit) {
      EXPECT_FLOAT_EQ(t, c.t) << c.name;
      EXPECT_FLOAT_EQ(u, c.u) << c.name;
    } else {
      EXPECT_EQ(t, -7) << c.name;
      EXPECT_EQ(u, -7) << c.name;
    }
  }
  // The out values are optional.
  const f32 a[6] = {-1, 0, 0, 1, 0, 0}, b[6] = {0, 0, -1, 0, 0, 1};
  EXPECT_TRUE(SegmentsIntersect2D(a, b, nullptr, nullptr));
}

// Parallel segments are judged only by whether their projections onto the shared direction
// overlap. Segments 100 apart sideways still hit, and t and u are never written. Segment b, rising
// 0.01 in z over 2 in x, is still treated as parallel.
TEST(Geometry, ParallelSegmentsGoByProjectionAlone) {
  struct Case {
    const char *name;
    f32 a[6], b[6];
    bool hit;
  } cases[] = {
      {"collinear, sharing an end", {0, 0, 0, 1, 0, 0}, {1, 0, 0, 2, 0, 0}, true},
      {"collinear, apart", {0, 0, 0, 1, 0, 0}, {1.5f, 0, 0, 2, 0, 0}, false},
      {"side by side, far apart", {0, 0, 0, 4, 0, 0}, {2, 0, 100, 6, 0, 100}, true},
      {"side by side, no overlap", {0, 0, 0, 4, 0, 0}, {5, 0, 100, 6, 0, 100}, false},
      {"b inside a's span", {0, 0, 0, 10, 0, 0}, {3, 0, 1, 4, 0, 1}, true},
      {"a inside b's span", {3, 0, 1, 4, 0, 1}, {0, 0, 0, 10, 0, 0}, true},
      {"nearly parallel", {0, 0, 0, 4, 0, 0}, {1, 0, 3, 3, 0, 3.01f}, true},
  };
  for (const Case &c : cases) {
    f32 t = -7, u = -7;
    EXPECT_EQ(SegmentsIntersect2D(c.a, c.b, &t, &u), c.hit) << c.name;
    EXPECT_EQ(t, -7) << c.name;  // not written in the parallel case
    EXPECT_EQ(u, -7) << c.name;
  }
}

TEST(Geometry, SweptSpheres) {
  struct Case {
    const char *name;
    // Each sphere is a centre and radius plus a velocity per unit of time; time is the first
    // moment the surfaces touch.
    f32 a[4], va[3], b[4], vb[3];
    bool hit;
    f32 time;
  } cases[] = {
      {"head on", {-10, 0, 0, 1}, {1, 0, 0}, {10, 0, 0, 1}, {-1, 0, 0}, true, 9.0f},
      {"one chases the other", {-10, 0, 0, 1}, {3, 0, 0}, {0, 0, 0, 1}, {1, 0, 0}, true, 4.0f},
      {"moving apart", {-10, 0, 0, 1}, {-1, 0, 0}, {10, 0, 0, 1}, {1, 0, 0}, false, 0},
      {"miss sideways", {-10, 0, 0, 1}, {1, 0, 0}, {10, 0, 5, 1}, {-1, 0, 0}, false, 0},
      // Already overlapping and separating: the time they part.
      {"overlap, parting", {0, 0, 0, 1}, {1, 0, 0}, {1, 0, 0, 1}, {0, 0, 0}, true, 3.0f},
      {"no relative motion, apart", {0, 0, 0, 1}, {2, 0, 0}, {5, 0, 0, 1}, {2, 0, 0}, false, 0},
      {"no relative motion, overlapping", {0, 0, 0, 1}, {2, 0, 0}, {1, 0, 0, 1}, {2, 0, 0}, true, 0},
  };
  // Head on: the centres are 20 apart, the surfaces touch at a distance of 2, and they close at 2
  // per unit, so time is (20 − 2)/2 = 9. In the chase, (10 − 2)/(3 − 1) = 4.
  for (const Case &c : cases) {
    f32 time = -7;
    EXPECT_EQ(SweptSpheresHit(c.a, c.va, c.b, c.vb, &time), c.hit) << c.name;
    if (c.hit) {
      EXPECT_FLOAT_EQ(time, c.time) << c.name;
    }
  }
}

TEST(Geometry, PointToSegmentInThePlane) {
  // Distances are measured in the x–z plane, so for {-3,0,4} the nearest point is the start and
  // the distance is sqrt(9 + 16) = 5.
  const f32 seg[6] = {0, 0, 0, 10, 0, 0};
  struct Case {
    f32 p[3];
    double distance;
  } cases[] = {
      {{5, 99, 3}, 3},   // beside the middle; height ignored
      {{-3, 0, 4}, 5},   // before the start: to the start point
      {{13, 0, -4}, 5},  // past the end: to the end point
      {{10, 0, 0}, 0},
  };
  for (const Case &c : cases) EXPECT_NEAR(PointSegmentDistance2D(c.p, seg), c.distance, 1e-6) << c.p[0];
  // A segment with both ends at (2, 2) behaves as a point: (5, 6) is sqrt(9 + 16) = 5 away.
  const f32 point[6] = {2, 0, 2, 2, 0, 2};
  const f32 p[3] = {5, 0, 6};
  EXPECT_NEAR(PointSegmentDistance2D(p, point), 5, 1e-6);
}

// A disc moving along the ground up to a reach: how far it goes before it
// first touches a segment, at its side, across its way or at an end.
TEST(Geometry, DiscSweptAlongTheGroundMeetsASegment) {
  // A unit disc (fifth argument) starting at the origin in x–z and heading along +z; the starting
  // height of 5 plays no part. A segment crossing at z = 20 is first touched after 19.
  const Vec3 from(0, 5, 0), north(0, 0, 1);
  struct Case {
    const char *what;
    Vec3 a, b;
    f32 reach, distance;  // -1: never within the reach
  } cases[] = {
      {"across the way", {-5, 0, 20}, {5, 0, 20}, 50, 19},
      {"already touching", {-5, 0, 0.5f}, {5, 0, 0.5f}, 50, 0},
      {"its end grazes the disc", {0.6f, 0, 10}, {9, 0, 10}, 50, 10 - std::sqrt(1.0f - 0.36f)},
      {"alongside, out of reach sideways", {1.5f, 0, 0}, {1.5f, 0, 40}, 50, -1},
      {"alongside, within it from the start", {0.5f, 0, -10}, {0.5f, 0, 40}, 50, 0},
      {"farther than the reach", {-5, 0, 60}, {5, 0, 60}, 50, -1},
      {"behind it", {-5, 0, -20}, {5, 0, -20}, 50, -1},
      {"a point on the way", {0, 0, 30}, {0, 0, 30}, 50, 29},
  };
  for (const Case &c : cases) {
    // In the grazing case, the end point (0.6, 10) is within 1 of the path once the remaining dz
    // is sqrt(1 − 0.36) = 0.8, so the disc travels 9.2.
    EXPECT_NEAR(GroundSweepToSegment(from, north, c.reach, 1.0f, c.a, c.b), c.distance, 1e-4f) << c.what;
  }
}

}  // namespace
