// Intersection and hit tests on plain float arrays: the arena's collisions
// (spheres, segments), the 2D layer's hit tests (points, rectangles) and the
// cameras' angle between two directions; and, on vectors, the arena floor's
// distances and sweeps (x and z only) that the computer drivers and the
// spawn choice measure with. No state, no allocation.
//
// Layouts:
//   vector    {x, y, z}
//   sphere    {x, y, z, r}          centre and radius
//   segment   {x0, y0, z0, x1, y1, z1}
//   rectangle {top, bottom, right, left}   screen fractions, y grows downwards
//   point     {x, y}
//
// Every bound is inclusive: touching counts as a hit.
#pragma once
#include "Platform/math.h"
#include "Platform/types.h"

// Angle between two directions in radians, 0..pi. A zero-length vector gives 0.
f64 AngleBetween(const f32 *a, const f32 *b);

bool PointInRect(const f32 *point, const f32 *rect);
bool RectsOverlap(const f32 *a, const f32 *b);

bool SpheresOverlap(const f32 *a, const f32 *b);

// True when some point of the segment lies in or on the sphere, including a
// segment wholly inside it. A segment of zero length never hits.
bool SegmentHitsSphere(const f32 *sphere, const f32 *segment);

// Intersection of two segments seen from above (x and z). Segments whose
// directions are nearly parallel count as intersecting when either one's end
// projects onto the other (in 3D), however far apart their lines lie: the
// sudden-death sweep relies on this. Otherwise, on a hit, `t` (along a) and
// `u` (along b) receive the crossing's parameters when given; in the parallel
// case they are left untouched.
bool SegmentsIntersect2D(const f32 *a, const f32 *b, f32 *t, f32 *u);

// Whether two spheres moving at constant velocities touch at some time t >= 0
// (or already overlap). `time` receives the first contact time when it lies
// ahead, else the time they separate. Spheres at rest relative to each other
// hit only when they already overlap, at time 0.
bool SweptSpheresHit(const f32 *sphereA, const f32 *velocityA, const f32 *sphereB,
                     const f32 *velocityB, f32 *time);

// Distance in the x/z plane from a point {x, y, z} (y ignored) to a segment.
f64 PointSegmentDistance2D(const f32 *point, const f32 *segment);

// Distance in the ground plane from p to the segment a-b, and the closest
// point of the segment (at p's height) in *closest. A segment of no length
// is its first point.
f32 DistanceToSegment(const Vec3 &p, const Vec3 &a, const Vec3 &b, Vec3 *closest);

// How far a disc of `radius` on the ground, moving from `from` along the
// ground direction `direction` (of length 1), goes before it first touches
// the segment a-b: 0 when it touches it where it starts, and a negative
// number when it would not within `reach`.
f32 GroundSweepToSegment(const Vec3 &from, const Vec3 &direction, f32 reach, f32 radius, const Vec3 &a,
                         const Vec3 &b);
