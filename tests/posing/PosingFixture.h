#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "model/Model.h"

// One bone of a hand-built model: its parent's index (-1 for the root), its length and its
// orientation.
struct BoneSpec {
  int parent = -1;
  double length = 0.0;
  Quaternion orientation = identity;
};

// Sizes model.bones once and links them as the specs say, in index order.
void buildModel(Model& model, const std::vector<BoneSpec>& specs);

// The bone's joint in the model's frame: the root's is the origin, every other bone's is
// its parent's tip.
Vector3 jointPosition(const Bone& bone);
// The bone's tip in the model's frame.
Vector3 tipPosition(const Bone& bone);

// a unit axis-angle rotation with the angle in degrees.
Quaternion turnDegrees(const Vector3& axis, double degrees);
// q normalised.
Quaternion unit(Quaternion q);

// a and b are the same rotation (each normalised, either sign) within tolerance.
::testing::AssertionResult sameRotation(const Quaternion& a, const Quaternion& b, double tolerance = 1e-12);
// Components equal within tolerance.
::testing::AssertionResult nearQuaternion(const Quaternion& a, const Quaternion& b, double tolerance = 1e-12);
// Components equal within tolerance.
::testing::AssertionResult nearVector(const Vector3& a, const Vector3& b, double tolerance = 1e-12);
// Finite components of unit norm.
::testing::AssertionResult finiteUnit(const Quaternion& q, double tolerance = 1e-12);

// Each test starts from the program's start state, with no chain and no window; the model is
// the test's own.
class PosingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Model model;
};

inline const Vector3 xAxis{1.0, 0.0, 0.0};
inline const Vector3 yAxis{0.0, 1.0, 0.0};
inline const Vector3 zAxis{0.0, 0.0, 1.0};

namespace tablerows {
// Table rows print as their name (in test listings and failures) instead of as raw bytes.
// GoogleTest finds a printer by argument-dependent lookup only, so each file that declares
// rows brings this one into the rows' namespace with "using tablerows::operator<<;".
template <class Case, class = decltype(std::declval<const Case&>().name)>
std::ostream& operator<<(std::ostream& out, const Case& row) {
  return out << row.name;
}
}  // namespace tablerows

// The name of a table row for parameterised tests: the row's own name field.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& row) {
  return row.param.name;
}
