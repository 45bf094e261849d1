/*
 * Checks the conventions that the vector, quaternion and matrix code must agree on, using values
 * small enough to work out by hand. Each test builds its inputs, calls one or two operations and
 * hands the result to an expectNear overload, which compares component by component. Quaternions
 * are written x, y, z, w, and a tolerance of 0.0 asks for an exact result. The matrix tests rest
 * on the same turning sense and product order as the quaternion tests, so a changed sign or order
 * fails in several places.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector3.h"

namespace {

constexpr double tolerance = 1e-12;
const double halfRoot2 = std::sqrt(0.5);

void expectNear(const Vector3& actual, const Vector3& expected, double eps = tolerance) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// Compares signed components, so q and -q count as different although they describe the same
// rotation.
void expectNear(const Quaternion& actual, const Quaternion& expected, double eps = tolerance) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
  EXPECT_NEAR(actual.w, expected.w, eps);
}

TEST(MathVector, CrossProductIsRightHandedAndOrdered) {
  expectNear(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), Vector3(0, 0, 1), 0.0);
  expectNear(Vector3(0, 1, 0).cross(Vector3(1, 0, 0)), Vector3(0, 0, -1), 0.0);
  // Worked out: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
  expectNear(Vector3(1, 2, 3).cross(Vector3(4, 5, 6)), Vector3(-3, 6, -3), 0.0);
}

TEST(MathVector, ArithmeticLengthAndNormalisation) {
  expectNear(Vector3(1, 2, 3) + Vector3(-1, 0.5, 4), Vector3(0, 2.5, 7), 0.0);
  expectNear(Vector3(1, -2, 3) * -2.0, Vector3(-2, 4, -6), 0.0);
  EXPECT_EQ(Vector3(1, 2, 3).dot(Vector3(4, -5, 6)), 12.0);
  EXPECT_EQ(Vector3(3, 4, 12).length(), 13.0);
  const Vector3 v(1, 2, 3);
  const double root14 = std::sqrt(14.0);
  expectNear(v.normalized(), Vector3(1 / root14, 2 / root14, 3 / root14));
  expectNear(v, Vector3(1, 2, 3), 0.0);  // normalized() leaves the vector as it was
}

TEST(MathQuaternion, ProductOrderFollowsMatrixOrder) {
  const Quaternion x90 = Quaternion::axisAngle({1, 0, 0}, std::numbers::pi / 2);
  const Quaternion y90 = Quaternion::axisAngle({0, 1, 0}, std::numbers::pi / 2);
  Quaternion q = identity;
  q.rotateX(std::numbers::pi / 2);
  q.rotateY(std::numbers::pi / 2);
  // With h = sqrt(0.5) the factors are (h, 0, 0, h) and (0, h, 0, h). Each product of two h is
  // 0.5, and z comes from the cross product of the vector parts, which is why swapping the factors
  // flips just that sign.
  expectNear(q, {0.5, 0.5, 0.5, 0.5});
  expectNear(x90 * y90, {0.5, 0.5, 0.5, 0.5});
  expectNear(y90 * x90, {0.5, 0.5, -0.5, 0.5});  // the other order is another rotation
  // p * q turns first by q, then by p.
  expectNear((x90 * y90).rotate({0, 0, 1}), x90.rotate(y90.rotate({0, 0, 1})));
  Quaternion inPlace = x90;
  inPlace *= y90;
  expectNear(inPlace, x90 * y90, 0.0);
}

TEST(MathQuaternion, AxisRotationsMultiplyOnTheRight) {
  struct Case {
    const char* name;
    void (Quaternion::*turn)(double);
    Vector3 axis;
  };
  const std::vector<Case> cases = {{"x", &Quaternion::rotateX, {1, 0, 0}},
                                   {"y", &Quaternion::rotateY, {0, 1, 0}},
                                   {"z", &Quaternion::rotateZ, {0, 0, 1}}};
  // The axis (1, 2, 2) / 3 has length 1 and no zero component, so a turn about the wrong axis or
  // multiplied on the wrong side changes the result.
  const Quaternion start = Quaternion::axisAngle(Vector3(1, 2, 2) * (1.0 / 3.0), 0.7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Quaternion q = start;
    (q.*c.turn)(0.3);
    expectNear(q, start * Quaternion::axisAngle(c.axis, 0.3));
    Quaternion unchanged = start;
    (unchanged.*c.turn)(0.0);
    // A turn by 0 multiplies by sin 0 = 0 and cos 0 = 1, so start must come back without even a
    // rounding error.
    expectNear(unchanged, start, 0.0);
  }
}

TEST(MathQuaternion, PositiveAnglesTurnCounterClockwise) {
  expectNear(Quaternion::axisAngle({0, 0, 1}, std::numbers::pi / 2).rotate({1, 0, 0}), {0, 1, 0});
  expectNear(Quaternion::axisAngle({1, 0, 0}, std::numbers::pi / 2).rotate({0, 1, 0}), {0, 0, 1});
  expectNear(Quaternion::axisAngle({0, 1, 0}, std::numbers::pi / 2).rotate({0, 0, 1}), {1, 0, 0});
}

TEST(MathQuaternion, NormaliseAndConjugate) {
  Quaternion q(1, 2, 3, 4);
  q.normalize();
  const double root30 = std::sqrt(30.0);
  expectNear(q, {1 / root30, 2 / root30, 3 / root30, 4 / root30});
  // The conjugate is the inverse for a unit quaternion only; without normalize() this product
  // would be (0, 0, 0, 30).
  expectNear(q * q.conjugate(), identity);
  expectNear(Quaternion(1, -2, 3, 4).conjugate(), {-1, 2, -3, 4}, 0.0);
}

TEST(MathQuaternion, RotateIgnoresTheNorm) {
  // The squared norm is 8, so a plain q * v * conjugate(q) would give (0, 8, 0); rotate() has to
  // divide that factor out.
  expectNear(Quaternion(0, 0, 2, 2).rotate({1, 0, 0}), {0, 1, 0});
  expectNear(Quaternion(0, 0, halfRoot2, halfRoot2).rotate({1, 0, 0}), {0, 1, 0});
}

TEST(MathQuaternion, ZeroQuaternionNormalisesToNonFinite) {
  Quaternion zero(0, 0, 0, 0);
  zero.normalize();
  EXPECT_FALSE(zero.isFinite());
  EXPECT_TRUE(identity.isFinite());
}

TEST(MathMatrix, ToMatrixIsColumnMajor) {
  struct Case {
    std::string name;
    Quaternion q;
    std::vector<double> m;
  };
  // Element 4 * column + row holds each entry, so the first four numbers are the image of the x
  // axis. In the last row x = 2 gives 1 - 2 * 2 * 2 = -7 on the diagonal, which shows that
  // toMatrix() uses the components unscaled.
  const std::vector<Case> cases = {
      {"identity", identity, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"quarter turn about z",
       Quaternion::axisAngle({0, 0, 1}, std::numbers::pi / 2),
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"quarter turn about x",
       Quaternion::axisAngle({1, 0, 0}, std::numbers::pi / 2),
       {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
      // Not normalised first: a quaternion of norm 2 gives no rotation matrix.
      {"norm two", Quaternion(0, 0, 0, 2), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"half turn about x, not unit", Quaternion(2, 0, 0, 0), {1, 0, 0, 0, 0, -7, 0, 0, 0, 0, -7, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Matrix4 m = c.q.toMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], c.m[static_cast<size_t>(i)], tolerance) << "element " << i;
  }
}

TEST(MathMatrix, MatrixRotatesLikeTheQuaternion) {
  const Quaternion q = Quaternion::axisAngle(Vector3(2, -1, 2) * (1.0 / 3.0), 1.1);
  const Matrix4 m = q.toMatrix();
  const Vector3 p(0.3, -4, 2.5);
  // Row r of the product reads elements r, 4 + r and 8 + r; elements 12 to 14 would be a
  // translation and are left out.
  const Vector3 byMatrix(m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z, m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z,
                         m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z);
  expectNear(byMatrix, q.rotate(p));
  EXPECT_EQ(degreesToRadians, std::numbers::pi / 180);
}

}  // namespace
