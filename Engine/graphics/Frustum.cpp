#include "Engine/graphics/Frustum.h"

void ComputeFrustumPlanes(const Mat4 &m, Plane planes[6]) {
  // Rows of the transposed matrix are the columns of m.
  auto col = [&](int c) { return Vec4{m.m[0][c], m.m[1][c], m.m[2][c], m.m[3][c]}; };
  Vec4 r1 = col(0), r2 = col(1), r3 = col(2), r4 = col(3);
  auto plane = [](const Vec4 &a, const Vec4 &b, f32 sign) {
    return PlaneNormalize(Plane{a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w});
  };
  planes[0] = plane(r4, r2, 1.0f);   // r2 + r4
  planes[1] = plane(r4, r2, -1.0f);  // r4 - r2
  planes[2] = plane(r4, r1, -1.0f);  // r4 - r1
  planes[3] = plane(r4, r1, 1.0f);   // r1 + r4
  planes[4] = plane(r4, r3, 1.0f);   // r3 + r4
  planes[5] = plane(r4, r3, -1.0f);  // r4 - r3
}

