/*
 * Builds small bone models and measures them for the posing tests. Parent links made by buildModel
 * are what jointPosition and tipPosition climb, calling each other up to the root. The comparison
 * helpers return a result that carries the values, so a failed expectation prints them. PosingTest
 * resets the shared session on both sides of a test.
 */
#include "posing/PosingFixture.h"

#include <cmath>

#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "posing/PoseHistory.h"
#include "posing/TwoBoneIk.h"

void buildModel(Model& model, const std::vector<BoneSpec>& specs) {
  // Bones point at their parents inside this vector, so it gets its full size before any link is
  // made; growing it later would leave those pointers dangling.
  model.bones.resize(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    Bone& bone = model.bones[i];
    if (specs[i].parent >= 0) {
      bone.setParent(model.bones[static_cast<size_t>(specs[i].parent)], specs[i].length);
    } else {
      bone.length = specs[i].length;
    }
    bone.orientation = specs[i].orientation;
  }
}

Vector3 jointPosition(const Bone& bone) { return bone.parent ? tipPosition(*bone.parent) : Vector3(); }

// A bone lies along its own z axis. With identity turns, a root of length 10 and a child of length
// 30 put the child's tip at z = 40; a negative length points it the other way.
Vector3 tipPosition(const Bone& bone) {
  return jointPosition(bone) + bone.worldOrientation().rotate({0.0, 0.0, bone.length});
}

Quaternion turnDegrees(const Vector3& axis, double degrees) {
  return Quaternion::axisAngle(axis.normalized(), degrees * degreesToRadians);
}

Quaternion unit(Quaternion q) {
  q.normalize();
  return q;
}

::testing::AssertionResult sameRotation(const Quaternion& a, const Quaternion& b, double tolerance) {
  const Quaternion ua = unit(a);
  const Quaternion ub = unit(b);
  const double dot = ua.x * ub.x + ua.y * ub.y + ua.z * ub.z + ua.w * ub.w;
  // q and -q are one rotation, hence the absolute dot. It is the cosine of half the angle between
  // them, so a tolerance of 1e-12 admits about 2.8e-6 radians.
  if (std::isfinite(dot) && std::fabs(std::fabs(dot) - 1.0) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") and (" << b.x
                                       << ", " << b.y << ", " << b.z << ", " << b.w
                                       << ") are different rotations, |dot| = " << std::fabs(dot);
}

::testing::AssertionResult nearQuaternion(const Quaternion& a, const Quaternion& b, double tolerance) {
  // Unlike sameRotation, this tells q from -q. A NaN component fails every comparison, even at
  // tolerance 0.
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance &&
      std::fabs(a.w - b.w) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") differs from ("
                                       << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

::testing::AssertionResult nearVector(const Vector3& a, const Vector3& b, double tolerance) {
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") differs from (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

::testing::AssertionResult finiteUnit(const Quaternion& q, double tolerance) {
  // The tolerance applies to the squared norm: 1e-9 lets the length be off by about 5e-10.
  if (q.isFinite() && std::fabs(q.normSquared() - 1.0) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w
                                       << ") is not a finite unit quaternion";
}

void PosingTest::SetUp() {
  resetSession();
  session().window = nullptr;
}

void PosingTest::TearDown() {
  // The model dies with the test; nothing may keep pointing into it.
  resetSession();
  session().window = nullptr;
}
