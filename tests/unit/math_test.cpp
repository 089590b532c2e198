// Matrix and vector helpers against values worked out by hand for the
// left-handed, row-vector conventions the game's maths assumes.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/math.h"

namespace {
void ExpectVec(const Vec3 &v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}
}  // namespace

TEST(Math, RotationYTakesPlusZTowardsPlusX) {
  ExpectVec(Vec3TransformCoord({0, 0, 1}, MatrixRotationY(kPi / 2)), 1, 0, 0);
  ExpectVec(Vec3TransformCoord({1, 0, 0}, MatrixRotationX(kPi / 2)), 1, 0, 0);
  ExpectVec(Vec3TransformCoord({0, 1, 0}, MatrixRotationX(kPi / 2)), 0, 0, 1);
  ExpectVec(Vec3TransformCoord({1, 0, 0}, MatrixRotationZ(kPi / 2)), 0, 1, 0);
}

// About a principal axis it is that axis's rotation; about a slanted axis
// it turns a vector perpendicular to it by the angle (n onto d about n x d).
TEST(Math, RotationAxisAgreesWithThePrincipalRotations) {
  const Vec3 probes[] = {{1, 2, 3}, {-0.5f, 0.25f, 4}};
  for (const Vec3 &v : probes) {
    for (f32 angle : {0.3f, -1.2f, 2.5f}) {
      const Vec3 x = Vec3TransformNormal(v, MatrixRotationX(angle));
      const Vec3 y = Vec3TransformNormal(v, MatrixRotationY(angle));
      const Vec3 z = Vec3TransformNormal(v, MatrixRotationZ(angle));
      ExpectVec(Vec3TransformNormal(v, MatrixRotationAxis({2, 0, 0}, angle)), x.x, x.y, x.z);
      ExpectVec(Vec3TransformNormal(v, MatrixRotationAxis({0, 0.5f, 0}, angle)), y.x, y.y, y.z);
      ExpectVec(Vec3TransformNormal(v, MatrixRotationAxis({0, 0, 3}, angle)), z.x, z.y, z.z);
    }
  }
  const Vec3 n = Vec3Normalize({1, 0, 1});
  const Vec3 d = Vec3Normalize({1, 1, -1});
  const f32 angle = std::acos(Vec3Dot(n, d));
  ExpectVec(Vec3TransformNormal(n, MatrixRotationAxis(Vec3Cross(n, d), angle)), d.x, d.y, d.z);
  ExpectVec(Vec3TransformNormal(Vec3(4, 5, 6), MatrixRotationAxis({0, 0, 0}, 1.0f)), 4, 5, 6);
}

TEST(Math, RowVectorsApplyLeftMatrixFirst) {
  Mat4 m = MatrixScaling(2, 2, 2) * MatrixTranslation(1, 0, 0);
  ExpectVec(Vec3TransformCoord({1, 1, 1}, m), 3, 2, 2);
  ExpectVec(Vec3TransformNormal({1, 1, 1}, m), 2, 2, 2);
}

TEST(Math, LookAtAndPerspectiveLeftHanded) {
  Mat4 view = MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
  ExpectVec(Vec3TransformCoord({0, 0, 0}, view), 0, 0, 10);
  ExpectVec(Vec3TransformCoord({1, 0, 0}, view), 1, 0, 10);  // +x stays on the right

  Mat4 proj = MatrixPerspectiveFovLH(kPi / 2, 1.0f, 1.0f, 100.0f);
  ExpectVec(Vec3TransformCoord({0, 0, 1}, proj), 0, 0, 0);  // near plane -> depth 0
  ExpectVec(Vec3TransformCoord({0, 0, 100}, proj), 0, 0, 1);  // far plane -> depth 1
  ExpectVec(Vec3TransformCoord({1, 1, 1}, proj), 1, 1, 0);  // 90 degrees: edge of view at z
  Mat4 inv;
  ASSERT_EQ(MatrixInverse(view, &inv), 1);
  ExpectVec(Vec3TransformCoord({0, 0, 10}, inv), 0, 0, 0);
  EXPECT_EQ(MatrixInverse(MatrixScaling(0, 1, 1), &inv), 0);
}

TEST(Math, NormalizeZeroGivesZero) {
  ExpectVec(Vec3Normalize({0, 0, 0}), 0, 0, 0);
  ExpectVec(Vec3Normalize({3, 0, 4}), 0.6f, 0, 0.8f);
  Plane p = PlaneNormalize({0, 2, 0, 4});
  EXPECT_FLOAT_EQ(p.b, 1.0f);
  EXPECT_FLOAT_EQ(p.d, 2.0f);
}
