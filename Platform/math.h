// Vectors and 4x4 matrices with the conventions the game's maths was written
// for: a left-handed coordinate system, row vectors multiplied on the left
// (v * M), translation in the fourth row. Matrices are stored row-major, which
// is also the memory layout OpenGL's fixed-function pipeline expects for the
// same transform, so they can be loaded as they are.
#pragma once
#include "Platform/types.h"

struct Vec2 {
  f32 x = 0, y = 0;
};

struct Vec3 {
  f32 x = 0, y = 0, z = 0;
  Vec3() = default;
  constexpr Vec3(f32 x_, f32 y_, f32 z_) : x(x_), y(y_), z(z_) {}
  Vec3 operator+(const Vec3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(f32 s) const { return {x * s, y * s, z * s}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 &operator+=(const Vec3 &o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3 &operator-=(const Vec3 &o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3 &operator*=(f32 s) { x *= s; y *= s; z *= s; return *this; }
  bool operator==(const Vec3 &o) const { return x == o.x && y == o.y && z == o.z; }
};

struct Vec4 {
  f32 x = 0, y = 0, z = 0, w = 0;
};

// Plane a*x + b*y + c*z + d = 0.
struct Plane {
  f32 a = 0, b = 0, c = 0, d = 0;
};

struct Mat4 {
  f32 m[4][4] = {};
  static Mat4 Identity();
  Mat4 operator*(const Mat4 &o) const;  // this first, then o (row vectors)
  const f32 *Data() const { return &m[0][0]; }
};

f32 Vec3Dot(const Vec3 &a, const Vec3 &b);
Vec3 Vec3Cross(const Vec3 &a, const Vec3 &b);
f32 Vec3Length(const Vec3 &v);
f32 Vec3LengthSq(const Vec3 &v);
// The zero vector normalises to the zero vector, never to NaN.
Vec3 Vec3Normalize(const Vec3 &v);

// Point transform: (v, 1) * M, divided by the resulting w.
Vec3 Vec3TransformCoord(const Vec3 &v, const Mat4 &m);
// Direction transform: (v, 0) * M.
Vec3 Vec3TransformNormal(const Vec3 &v, const Mat4 &m);
Vec4 Vec4Transform(const Vec4 &v, const Mat4 &m);

Mat4 MatrixTranslation(f32 x, f32 y, f32 z);
Mat4 MatrixScaling(f32 x, f32 y, f32 z);
// Rotations by `angle` radians, clockwise when looking along the axis towards
// the origin (left-handed): RotationY(+a) takes +z towards +x.
Mat4 MatrixRotationX(f32 angle);
Mat4 MatrixRotationY(f32 angle);
Mat4 MatrixRotationZ(f32 angle);
// Rotation by `angle` about `axis` (normalised here), in the same sense as the
// three above: about (1, 0, 0) it equals MatrixRotationX. A zero axis gives
// the identity.
Mat4 MatrixRotationAxis(const Vec3 &axis, f32 angle);
Mat4 MatrixTranspose(const Mat4 &m);
// General inverse; returns 0 (and leaves *out untouched) when singular.
int MatrixInverse(const Mat4 &m, Mat4 *out);
// Left-handed view matrix looking from eye at target.
Mat4 MatrixLookAtLH(const Vec3 &eye, const Vec3 &at, const Vec3 &up);
// Left-handed perspective projection; depth maps to [0, 1].
Mat4 MatrixPerspectiveFovLH(f32 fovY, f32 aspect, f32 zNear, f32 zFar);
// Left-handed orthographic projection centred on the origin; depth to [0, 1].
Mat4 MatrixOrthoLH(f32 width, f32 height, f32 zNear, f32 zFar);

Plane PlaneNormalize(const Plane &p);
f32 PlaneDotCoord(const Plane &p, const Vec3 &v);

constexpr f32 kPi = 3.14159265358979f;
