#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/BoneRoles.h"
#include "posing/Directions.h"
#include "posing/JointLimits.h"
#include "posing/SampleFixture.h"

namespace {

using tablerows::operator<<;

const int leftForearm = boneWithRole(BoneRole::LowerArm, BodySide::Left);
const int rightForearm = boneWithRole(BoneRole::LowerArm, BodySide::Right);
const int leftShin = boneWithRole(BoneRole::LowerLeg, BodySide::Left);
const int rightShin = boneWithRole(BoneRole::LowerLeg, BodySide::Right);

// The sample's hinges, how they bend at rest and which way they fold.
struct HingeCase {
  const char* name;
  int bone;
  double restBend;     // degrees
  double towardFront;  // the sign a fold leans toward the body's front
};

// The rows read the four bone numbers above, and variables of one file are initialised from top to
// bottom, so the table must stay below them.
const HingeCase hinges[] = {
    {"LeftElbow", leftForearm, 20.0, 1.0},
    {"RightElbow", rightForearm, 20.0, 1.0},
    {"LeftKnee", leftShin, 16.0, -1.0},
    {"RightKnee", rightShin, 16.0, -1.0},
};

class SampleHinge : public SampleTest, public ::testing::WithParamInterface<HingeCase> {
 protected:
  // The body's front in the frame of the hinge's parent, from the pose at rest.
  Vector3 front() {
    return unit(bone(GetParam().bone).parent->worldOrientation()).conjugate().rotate({0.0, 0.0, -1.0});
  }
};

}  // namespace

TEST_P(SampleHinge, BendsFromItsRestAngleTheHumanWay) {
  const HingeCase& row = GetParam();
  const JointLimit limit = jointLimit(sample(), row.bone);
  ASSERT_EQ(limit.range.kind, JointKind::Hinge);
  EXPECT_NEAR(hingeBendDegrees(limit, bone(row.bone).orientation), row.restBend, 0.1);
  // A positive turn about the axis folds the limb the human way.
  bone(row.bone).orientation = Quaternion::axisAngle(limit.hingeAxis, 40.0 * degreesToRadians) * limit.rest;
  // Only the parent chain enters front(), so turning the hinge bone just before does not shift it.
  const Vector3 front = this->front();
  const JointBend bend = jointBend(*bone(row.bone).parent, bone(row.bone), front);
  // Degrees count from straight, not from rest: an elbow resting at 20 reaches 60, a knee resting
  // at 16 reaches 56.
  EXPECT_NEAR(bend.degrees, row.restBend + 40.0, 0.1);
  // The product makes one check serve both folds: a knee leaning -0.8 times its sign -1 gives 0.8.
  EXPECT_GT(bend.toward * row.towardFront, 0.5);
}

TEST_P(SampleHinge, KeepsItsBendBetweenStraightAndTheMostItFolds) {
  const HingeCase& row = GetParam();
  const JointLimit limit = jointLimit(sample(), row.bone);
  struct Bent {
    double bend;  // degrees, the turn asked for from straight
    double kept;  // degrees, the bend kept
  };
  // Out of range, the nearer end counts the short way round the circle. -170 is the same rotation
  // as 190, 40 past the upper end but 170 from straight, so 150 is kept. -100 is 260, 110 past the
  // upper end but 100 from straight, so 0 is kept.
  for (const Bent& bent : {Bent{-30.0, 0.0}, Bent{-1.0, 0.0}, Bent{0.0, 0.0}, Bent{75.0, 75.0}, Bent{150.0, 150.0},
                           Bent{170.0, 150.0}, Bent{-170.0, 150.0}, Bent{-100.0, 0.0}}) {
    // The table counts from straight but the turn starts at rest, so the rest bend, in radians,
    // comes off first: 75 asked of an elbow resting at 20 is a turn of 55.
    const Quaternion asked =
        Quaternion::axisAngle(limit.hingeAxis, bent.bend * degreesToRadians - limit.restBend) * limit.rest;
    EXPECT_NEAR(hingeBendDegrees(limit, limitedOrientation(limit, asked)), bent.kept, 1e-9) << bent.bend;
  }
  // A turn off the hinge's axis is dropped: only the part about the axis counts.
  const Quaternion twisted = Quaternion::axisAngle(limit.restDirection, 0.6) * limit.rest;
  EXPECT_TRUE(sameRotation(limitedOrientation(limit, twisted), limit.rest, 1e-12));
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleHinge, ::testing::ValuesIn(hinges), caseName<HingeCase>);

TEST_F(SampleTest, TheRestPoseIsWithinEveryRange) {
  for (int i = 0; i < sample().boneCount(); ++i) {
    const Quaternion rest = bone(i).orientation;
    EXPECT_TRUE(sameRotation(limitedOrientation(jointLimit(sample(), i), rest), rest, 1e-12)) << bone(i).name;
  }
}

TEST_F(SampleTest, ASwingJointKeepsItsDirectionInItsConeAndItsTwistInRange) {
  const int thigh = boneWithRole(BoneRole::UpperLeg, BodySide::Left);
  const JointLimit limit = jointLimit(sample(), thigh);
  ASSERT_EQ(limit.range.kind, JointKind::Swing);
  const Vector3 sideways = limit.restDirection.cross(limit.forward);
  struct Swung {
    Vector3 axis;  // the swing's axis, in the parent's frame
    double angle;  // degrees asked for
    double kept;   // degrees kept
  };
  // The thigh swings forward 120 degrees but back only 30.
  for (const Swung& swung : {Swung{sideways, 100.0, 100.0}, Swung{sideways, 140.0, 120.0}, Swung{sideways, -20.0, 20.0},
                             Swung{sideways, -80.0, 30.0}}) {
    const Quaternion asked = Quaternion::axisAngle(sideways.normalized(), swung.angle * degreesToRadians) * limit.rest;
    const Vector3 kept = limitedOrientation(limit, asked).rotate({0.0, 0.0, 1.0});
    EXPECT_NEAR(std::acos(kept.dot(limit.restDirection)) / degreesToRadians, swung.kept, 1e-6) << swung.angle;
    EXPECT_GT(kept.dot(limit.forward) * swung.angle, 0.0) << "the kept swing goes the way asked";
  }
  // Twisted 90 degrees about itself the thigh keeps 45.
  const Quaternion twisted = limit.rest * Quaternion::axisAngle({0.0, 0.0, 1.0}, 90.0 * degreesToRadians);
  EXPECT_TRUE(sameRotation(limitedOrientation(limit, twisted),
                           limit.rest * Quaternion::axisAngle({0.0, 0.0, 1.0}, 45.0 * degreesToRadians), 1e-12));
}

TEST_F(SampleTest, RandomTurnsNeverFoldAKneeForwardOrAnElbowBackward) {
  std::mt19937 random(1818u);
  std::uniform_real_distribution<double> component(-1.0, 1.0);
  for (const HingeCase& row : hinges) {
    // One front per hinge is enough, as the loop turns only the hinge bone and never its parents.
    const Vector3 front = unit(bone(row.bone).parent->worldOrientation()).conjugate().rotate({0.0, 0.0, -1.0});
    for (int turn = 0; turn < 500; ++turn) {
      bone(row.bone).orientation = unit({component(random), component(random), component(random), component(random)});
      keepBoneInRange(sample(), row.bone);
      ASSERT_TRUE(finiteUnit(bone(row.bone).orientation));
      const JointBend bend = jointBend(*bone(row.bone).parent, bone(row.bone), front);
      ASSERT_LE(bend.degrees, 150.0 + 1e-9) << row.name;
      // A straight limb leans neither way, so rounding may leave a tiny value of the wrong sign.
      ASSERT_GE(bend.toward * row.towardFront, -1e-9) << row.name << " folds the wrong way";
    }
  }
}

TEST_F(SampleTest, FreeBonesAndOtherModelsAreLeftAsTheyAre) {
  // Its squared length is 29.1, so even a mere normalisation would show against the zero tolerance
  // below.
  const Quaternion odd{0.3, -2.0, 0.1, 5.0};
  const int torso = boneWithRole(BoneRole::Torso);
  bone(torso).orientation = odd;
  keepBoneInRange(sample(), torso);
  EXPECT_TRUE(nearQuaternion(bone(torso).orientation, odd, 0.0));
  Model small;
  buildModel(small, {{-1, 10.0}, {0, 10.0}, {1, 10.0}});
  EXPECT_EQ(jointLimit(small, 1).range.kind, JointKind::Free);
}

TEST_F(SampleTest, OrientationsWithNoDirectionComeBackAsUnits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Zero has no length, NaN spoils every sum, the squares of 1e300 overflow to infinity and those
  // of 1e-300 underflow to zero, so none can be normalised by the plain formula.
  for (const Quaternion& bad : {Quaternion{0.0, 0.0, 0.0, 0.0}, Quaternion{nan, 0.0, 0.0, 1.0},
                                Quaternion{1e300, 1e300, -1e300, 1e300}, Quaternion{1e-300, 0.0, 0.0, 0.0}}) {
    for (int i = 0; i < sample().boneCount(); ++i) {
      const JointLimit limit = jointLimit(sample(), i);
      // Free bones are skipped because they may keep a non-unit orientation, as the test above
      // expects.
      if (limit.range.kind == JointKind::Free) continue;
      EXPECT_TRUE(finiteUnit(limitedOrientation(limit, bad), 1e-12)) << bone(i).name;
      EXPECT_TRUE(std::isfinite(hingeBendDegrees(limit, bad)));
    }
  }
}

namespace {

// An arm direction in the body's terms: degrees off straight down, and which way from the
// front (0) through out to the side (90), to the back (180) or in across the body (-90).
struct ArmTarget {
  const char* name;
  double fromDown;
  double azimuth;
  bool allowed;
};

const ArmTarget armTargets[] = {
    {"DownAlongTheSide", 0.0, 0.0, true},    {"ForwardLevel", 90.0, 0.0, true},
    {"RaisedHighInFront", 150.0, 0.0, true}, {"OutLevel", 90.0, 90.0, true},
    {"BackALittle", 40.0, 180.0, true},      {"BackLevel", 90.0, 180.0, false},
    {"AcrossTheBody", 70.0, -90.0, false},   {"HighToTheSide", 160.0, 90.0, true},
    {"OverheadBehind", 150.0, 180.0, false},
};

// Where each upper arm of model points (in the scene) once turned toward target and held in
// its range.
Vector3 keptArmDirection(Model& model, BodySide side, const ArmTarget& target) {
  const Vector3 up{0.0, -1.0, 0.0};
  const Vector3 front = restFront(model);
  const Vector3 left = up.cross(front);
  const Vector3 out = side == BodySide::Left ? left : left * -1.0;
  const double a = target.fromDown * degreesToRadians;
  const double b = target.azimuth * degreesToRadians;
  const Vector3 wanted = up * -std::cos(a) + (front * std::cos(b) + out * std::sin(b)) * std::sin(a);
  const int arm = boneWithRole(BoneRole::UpperArm, side);
  Bone& bone = model.bone(arm);
  bone.orientation = bone.restOrientation;
  const Quaternion parent = unit(bone.parent->worldOrientation());
  const Quaternion world = unit(bone.worldOrientation());
  bone.orientation = unit(parent.conjugate() * turnBetween(world.rotate(zAxis), wanted) * world);
  keepBoneInRange(model, arm);
  return unit(bone.worldOrientation()).rotate(zAxis);
}

}  // namespace

// A rig resting in a T-pose reaches the arm poses the sample (arms down at rest) reaches and
// is refused the same others: the arm's range is measured from down along the side.
TEST_F(SampleTest, ARigOfArmsOutAndTheSampleAllowTheSameArmDirections) {
  std::vector<Model> rigs;
  std::string error;
  ASSERT_TRUE(importOwnRig(gltftest::humanoid(gltftest::mixamoNames), rigs, error)) << error;
  Model& rig = rigs.front();
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    const Bone& arm = rig.bone(boneWithRole(BoneRole::UpperArm, side));
    ASSERT_LT(std::fabs(unit(arm.worldOrientation()).rotate(zAxis).y), 0.2) << "the rig holds its arms out level";
    for (const ArmTarget& target : armTargets) {
      const std::string where = target.name + std::string(side == BodySide::Left ? " left" : " right");
      const Vector3 onSample = keptArmDirection(sample(), side, target);
      const Vector3 onRig = keptArmDirection(rig, side, target);
      EXPECT_TRUE(nearVector(onRig, onSample, 1e-6)) << where;
      const Vector3 up{0.0, -1.0, 0.0};
      const double fromDown = std::acos(std::clamp(onSample.dot(up * -1.0), -1.0, 1.0)) / degreesToRadians;
      EXPECT_EQ(std::fabs(fromDown - target.fromDown) < 1e-6, target.allowed) << where << ": " << fromDown;
    }
  }
}
