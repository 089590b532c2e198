/*
 * Matrix and vector helpers using the row-vector convention: a point is multiplied on the left (v
 * * M), translation sits in the fourth row, and A * B applies A first, then B. The view and
 * projection builders are left-handed and map depth to [0, 1]. Normalising a zero or non-finite
 * vector or plane gives all zeros rather than NaN, and MatrixRotationAxis relies on that zero to
 * return the identity. MatrixInverse works in double precision and reports a singular matrix
 * instead of producing one.
 */
#include "Platform/math.h"

#include <cmath>

Mat4 Mat4::Identity() {
  Mat4 r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

// Entry (i, j) is row i of this times column j of o, so v * (A * B) equals (v * A) * B.
Mat4 Mat4::operator*(const Mat4 &o) const {
  Mat4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
    }
  }
  return r;
}

f32 Vec3Dot(const Vec3 &a, const Vec3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Vec3Cross(const Vec3 &a, const Vec3 &b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

f32 Vec3LengthSq(const Vec3 &v) { return Vec3Dot(v, v); }
f32 Vec3Length(const Vec3 &v) { return std::sqrt(Vec3LengthSq(v)); }

Vec3 Vec3Normalize(const Vec3 &v) {
  f32 len = Vec3Length(v);
  // !(len > 0) also catches NaN, so zero, NaN and infinite lengths all return the zero vector.
  if (!(len > 0.0f) || !std::isfinite(len)) return {0.0f, 0.0f, 0.0f};
  return v * (1.0f / len);
}

// Component j is the sum over i of v_i * m[i][j].
Vec4 Vec4Transform(const Vec4 &v, const Mat4 &m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
          v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]};
}

Vec3 Vec3TransformCoord(const Vec3 &v, const Mat4 &m) {
  // w = 1 so the translation row applies; when the result's w is 0 the division is skipped.
  Vec4 r = Vec4Transform({v.x, v.y, v.z, 1.0f}, m);
  if (r.w == 0.0f) return {r.x, r.y, r.z};
  f32 inv = 1.0f / r.w;
  return {r.x * inv, r.y * inv, r.z * inv};
}

Vec3 Vec3TransformNormal(const Vec3 &v, const Mat4 &m) {
  // w = 0 drops the translation row, as directions and normals need.
  Vec4 r = Vec4Transform({v.x, v.y, v.z, 0.0f}, m);
  return {r.x, r.y, r.z};
}

// For example (1, 2, 3) times MatrixTranslation(10, 0, 0) gives (11, 2, 3).
Mat4 MatrixTranslation(f32 x, f32 y, f32 z) {
  Mat4 r = Mat4::Identity();
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

Mat4 MatrixScaling(f32 x, f32 y, f32 z) {
  Mat4 r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  r.m[3][3] = 1.0f;
  return r;
}

Mat4 MatrixRotationX(f32 a) {
  Mat4 r = Mat4::Identity();
  f32 c = std::cos(a), s = std::sin(a);
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

Mat4 MatrixRotationY(f32 a) {
  Mat4 r = Mat4::Identity();
  f32 c = std::cos(a), s = std::sin(a);
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

// With a = pi/2 row 0 becomes (0, 1, 0), so (1, 0, 0) turns to (0, 1, 0).
Mat4 MatrixRotationZ(f32 a) {
  Mat4 r = Mat4::Identity();
  f32 c = std::cos(a), s = std::sin(a);
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

Mat4 MatrixRotationAxis(const Vec3 &axis, f32 angle) {
  const Vec3 a = Vec3Normalize(axis);
  // A zero or non-finite axis normalises to zero and gives the identity.
  if (a.x == 0.0f && a.y == 0.0f && a.z == 0.0f) return Mat4::Identity();
  const f32 c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  Mat4 r = Mat4::Identity();
  r.m[0][0] = c + t * a.x * a.x;
  r.m[0][1] = t * a.x * a.y + s * a.z;
  r.m[0][2] = t * a.x * a.z - s * a.y;
  r.m[1][0] = t * a.x * a.y - s * a.z;
  r.m[1][1] = c + t * a.y * a.y;
  r.m[1][2] = t * a.y * a.z + s * a.x;
  r.m[2][0] = t * a.x * a.z + s * a.y;
  r.m[2][1] = t * a.y * a.z - s * a.x;
  r.m[2][2] = c + t * a.z * a.z;
  return r;
}

Mat4 MatrixTranspose(const Mat4 &m) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
  return r;
}

// Reduces [src | I] to [I | inverse]. Returns 0 and leaves *out untouched when a pivot falls below
// 1e-12; out may be null to test invertibility only.
int MatrixInverse(const Mat4 &src, Mat4 *out) {
  // Gauss-Jordan elimination with partial pivoting, in double precision.
  double a[4][8];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      a[i][j] = src.m[i][j];
      a[i][j + 4] = (i == j) ? 1.0 : 0.0;
    }
  }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // The threshold is absolute, not relative to the size of the entries.
    if (std::fabs(a[pivot][col]) < 1e-12) return 0;
    if (pivot != col)
      for (int j = 0; j < 8; ++j) std::swap(a[col][j], a[pivot][j]);
    double inv = 1.0 / a[col][col];
    for (int j = 0; j < 8; ++j) a[col][j] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      double f = a[r][col];
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
    }
  }
  if (out)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) out->m[i][j] = static_cast<f32>(a[i][j + 4]);
  return 1;
}

Mat4 MatrixLookAtLH(const Vec3 &eye, const Vec3 &at, const Vec3 &up) {
  Vec3 z = Vec3Normalize(at - eye);
  // x = up x z; when up is parallel to the view direction the cross product is zero and x
  // normalises to zero.
  Vec3 x = Vec3Normalize(Vec3Cross(up, z));
  Vec3 y = Vec3Cross(z, x);
  Mat4 r = Mat4::Identity();
  r.m[0][0] = x.x; r.m[0][1] = y.x; r.m[0][2] = z.x;
  r.m[1][0] = x.y; r.m[1][1] = y.y; r.m[1][2] = z.y;
  r.m[2][0] = x.z; r.m[2][1] = y.z; r.m[2][2] = z.z;
  r.m[3][0] = -Vec3Dot(x, eye);
  r.m[3][1] = -Vec3Dot(y, eye);
  r.m[3][2] = -Vec3Dot(z, eye);
  return r;
}

// Depth becomes (z * zf - zn * zf) / (zf - zn) with w = z, so zn maps to 0 and zf to 1: with zn =
// 1, zf = 101, m[2][2] = 1.01, m[3][2] = -1.01, and z = 101 gives 101 / 101 = 1.
Mat4 MatrixPerspectiveFovLH(f32 fovY, f32 aspect, f32 zn, f32 zf) {
  f32 yScale = 1.0f / std::tan(fovY * 0.5f);
  f32 xScale = yScale / aspect;
  Mat4 r;
  r.m[0][0] = xScale;
  r.m[1][1] = yScale;
  r.m[2][2] = zf / (zf - zn);
  r.m[2][3] = 1.0f;
  r.m[3][2] = -zn * zf / (zf - zn);
  return r;
}

// Centred box: x in [-w/2, w/2] maps to [-1, 1] and z from zn to zf maps to [0, 1]; with zn = 0,
// zf = 100, z = 50 gives 0.5.
Mat4 MatrixOrthoLH(f32 w, f32 h, f32 zn, f32 zf) {
  Mat4 r;
  r.m[0][0] = 2.0f / w;
  r.m[1][1] = 2.0f / h;
  r.m[2][2] = 1.0f / (zf - zn);
  r.m[3][2] = zn / (zn - zf);
  r.m[3][3] = 1.0f;
  return r;
}

Plane PlaneNormalize(const Plane &p) {
  f32 len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
  // A zero or NaN normal returns the all-zero plane.
  if (!(len > 0.0f)) return {0, 0, 0, 0};
  f32 inv = 1.0f / len;
  return {p.a * inv, p.b * inv, p.c * inv, p.d * inv};
}

// Signed distance of v from the plane when the plane is normalised; otherwise scaled by the
// normal's length.
f32 PlaneDotCoord(const Plane &p, const Vec3 &v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }
