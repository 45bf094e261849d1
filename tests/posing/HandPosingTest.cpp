/*
 * Poses the fingers of a small built model through shapes, curls, spreads, joint limits and
 * fingertip reaches, then measures the result. Each test sets orientations on the model and reads
 * them back in two ways: as points in the scene, through the fingertip and knuckle positions, or
 * as fold and spread angles in a joint's own frame. The model is the only state, so the steps of a
 * test build on one another, and several tests snapshot all orientations to show which bones
 * stayed put. Tables of cases drive the shapes, the limits and the reaches, mostly on both hands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "model/FingerRoles.h"
#include "posing/BonePlacement.h"
#include "posing/FingerCurl.h"
#include "posing/FingerFrames.h"
#include "posing/FingerReach.h"
#include "posing/HandFixture.h"
#include "posing/HandShapes.h"
#include "posing/JointLimits.h"
#include "posing/PoseMirror.h"
#include "posing/PosingFixture.h"

namespace {

using tablerows::operator<<;

constexpr BodySide sides[] = {BodySide::Left, BodySide::Right};

// Writes only the bones listed in the pose; the other bones keep their orientation.
void takePose(Model& model, const HandPose& pose) {
  for (const FingerBonePose& bone : pose) model.bone(bone.bone).orientation = bone.orientation;
}

// A failed ASSERT_TRUE returns from this helper only, so the calling test goes on with the hand
// unposed.
void applyShape(Model& model, BodySide side, HandShape shape) {
  HandPose pose;
  ASSERT_TRUE(handShapePose(model, side, shape, pose));
  takePose(model, pose);
}

// How far the fingertip lies off the straight finger's line toward the palm.
double towardPalm(const Model& model, BodySide side, Finger finger) {
  // The palm faces +y in the scene for both hands, so one sign serves both: 0 for a finger in the
  // hand's plane, positive once it folds toward the palm.
  return (fingertip(model, side, finger) - knuckleJoint(model, side, finger)).dot(handModelPalm);
}

// The copy is indexed like the model's bones, so entry i can be compared with bone i after a
// change.
std::vector<Quaternion> orientations(const Model& model) {
  std::vector<Quaternion> all;
  for (const Bone& bone : model.bones) all.push_back(bone.orientation);
  return all;
}

class HandPosing : public PosingTest {
 protected:
  void SetUp() override {
    PosingTest::SetUp();
    // By default the finger bones have roles and rest straight, so towardPalm starts at 0 for
    // every finger.
    buildHandModel(model);
  }
};

// Which fingers each shape curls toward the palm (the rest it leaves straight).
struct ShapeCase {
  const char* name;
  HandShape shape;
  bool curled[fingerCount];  // thumb first
};

// The flags tell only whether a tip comes more than 0.2 toward the palm. Relaxed, Fist, Pinch and
// Grip therefore have equal rows, and only the heldHandShape check tells them apart.
const ShapeCase shapeCases[] = {
    {"Relaxed", HandShape::Relaxed, {true, true, true, true, true}},
    {"Fist", HandShape::Fist, {true, true, true, true, true}},
    {"Open", HandShape::Open, {false, false, false, false, false}},
    {"Point", HandShape::Point, {true, false, true, true, true}},
    {"Pinch", HandShape::Pinch, {true, true, true, true, true}},
    {"Grip", HandShape::Grip, {true, true, true, true, true}},
    {"V", HandShape::V, {true, false, false, true, true}},
    {"ThumbsUp", HandShape::ThumbsUp, {false, true, true, true, true}},
};

class HandShapeRow : public HandPosing, public ::testing::WithParamInterface<ShapeCase> {};

}  // namespace

TEST_P(HandShapeRow, CurlsItsFingertipsTowardThePalmOnBothHandsAndIsHeld) {
  const ShapeCase& row = GetParam();
  for (const BodySide side : sides) {
    // Starting from a fist makes each shape straighten the fingers it wants straight. From the
    // straight rest, a shape that forgot to set them would pass.
    applyShape(model, side, HandShape::Fist);
    applyShape(model, side, row.shape);
    for (int finger = 0; finger < fingerCount; ++finger) {
      const double toward = towardPalm(model, side, static_cast<Finger>(finger));
      if (row.curled[finger]) {
        EXPECT_GT(toward, 0.2) << "finger " << fingerNames[static_cast<size_t>(finger)];
      } else {
        // Straight: the tip as far from the knuckle as the finger is long.
        const Vector3 tip = fingertip(model, side, static_cast<Finger>(finger));
        // 2.6 is 1.2 + 0.8 + 0.6, the lengths of the three bones. The distance is that long only
        // when they lie in one line, whichever way a spread turns the finger.
        EXPECT_NEAR((tip - knuckleJoint(model, side, static_cast<Finger>(finger))).length(), 2.6, 1e-9);
      }
    }
    HandShape held = HandShape::Relaxed;
    ASSERT_TRUE(heldHandShape(model, side, held));
    EXPECT_EQ(held, row.shape);
    // The last shape wraps round to the first: with eight shapes, (7 + 1) % 8 = 0.
    EXPECT_EQ(nextHandShape(model, side), static_cast<HandShape>((static_cast<int>(row.shape) + 1) % handShapeCount));
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, HandShapeRow, ::testing::ValuesIn(shapeCases), caseName<ShapeCase>);

TEST(HandPosingFromARelaxedRest, OpenStraightensTheFingersAndFistFoldsThemFromStraight) {
  Model model;
  // Each finger joint but the thumb's knuckle rests folded 25 degrees, so straight and rest are
  // different poses here.
  buildHandModel(model, true, 25.0);
  for (const BodySide side : sides) {
    // The folds add up along the finger to 25, 50 and 75 degrees, which puts the tip 1.2 sin 25 +
    // 0.8 sin 50 + 0.6 sin 75, about 1.70, toward the palm.
    EXPECT_GT(towardPalm(model, side, Finger::Middle), 0.5);
    applyShape(model, side, HandShape::Open);
    for (int finger = 0; finger < fingerCount; ++finger) {
      const Finger which = static_cast<Finger>(finger);
      EXPECT_NEAR((fingertip(model, side, which) - knuckleJoint(model, side, which)).length(), 2.6, 1e-9);
    }
    // The length alone would also accept a straight finger tilted at its knuckle; this holds it in
    // the hand's plane.
    EXPECT_NEAR(towardPalm(model, side, Finger::Index), 0.0, 1e-9);
    // At rest the limits leave the fingers where they are; a fist's full curl is within them.
    for (int i = humanBoneCount; i < model.boneCount(); ++i) {
      const Quaternion rest = model.bone(i).restOrientation;
      // The loop puts the finger bones of both hands back to rest, so the fist below starts from
      // the folded rest and the second pass finds the right hand unposed.
      model.bone(i).orientation = rest;
      keepBoneInRange(model, i);
      EXPECT_TRUE(sameRotation(model.bone(i).orientation, rest, 1e-9)) << model.bone(i).name;
    }
    applyShape(model, side, HandShape::Fist);
    // A full curl reads 1 despite the folded rest, because curl counts from the straight finger.
    EXPECT_NEAR(fingerCurl(model, side, Finger::Ring), 1.0, 1e-9);
  }
}

TEST_F(HandPosing, ShapesAreNamedAsTheCommandsSpellThem) {
  for (int i = 0; i < handShapeCount; ++i) {
    HandShape shape = HandShape::Fist;
    ASSERT_TRUE(handShapeNamed(handShapeNames[static_cast<size_t>(i)], shape));
    EXPECT_EQ(static_cast<int>(shape), i);
  }
  HandShape shape = HandShape::Fist;
  EXPECT_FALSE(handShapeNamed("thumbs_up", shape));
  EXPECT_FALSE(handShapeNamed("", shape));
  // A lookup that fails must leave its output alone, so the Fist set beforehand is still there.
  EXPECT_EQ(shape, HandShape::Fist);
}

TEST_F(HandPosing, AHandAtRestHoldsNoShapeAndCyclesFromTheFirst) {
  HandShape held = HandShape::Fist;
  // Open's fingers are straight as well, yet the straight rest must not be taken for it.
  EXPECT_FALSE(heldHandShape(model, BodySide::Right, held));
  EXPECT_EQ(nextHandShape(model, BodySide::Right), HandShape::Relaxed);
  // A finger moved off the shape makes the hand hold none.
  applyShape(model, BodySide::Right, HandShape::Grip);
  // One finger out of place is enough: the other four still have Grip's pose.
  ASSERT_TRUE(curlFinger(model, BodySide::Right, Finger::Ring, 0.2));
  EXPECT_FALSE(heldHandShape(model, BodySide::Right, held));
}

TEST_F(HandPosing, MirrorSwapsTheHandsShapes) {
  applyShape(model, BodySide::Left, HandShape::Fist);
  applyShape(model, BodySide::Right, HandShape::Point);
  // The two hands hold different shapes, so a mirror that copied one side onto the other would
  // fail one of the checks below.
  mirrorWholePose(model);
  HandShape left = HandShape::Relaxed;
  HandShape right = HandShape::Relaxed;
  ASSERT_TRUE(heldHandShape(model, BodySide::Left, left));
  ASSERT_TRUE(heldHandShape(model, BodySide::Right, right));
  EXPECT_EQ(left, HandShape::Point);
  EXPECT_EQ(right, HandShape::Fist);
}

TEST_F(HandPosing, ACurlBendsOnlyItsFingerAndKeepsItsSpread) {
  // Gives the knuckle a spread that the curl could lose; at rest there would be nothing to keep.
  ASSERT_TRUE(spreadHand(model, BodySide::Left, 1.0));
  const std::vector<Quaternion> before = orientations(model);
  // Fingers count from the thumb and joints from the knuckle, so [1][0] is the index finger's
  // knuckle. The turn's angles are in radians, measured in that joint's frame.
  const FingerTurn spreadBefore =
      fingerTurnOf(handFrames(model, BodySide::Left).joints[1][0],
                   model.bone(fingerBone(model, BodySide::Left, Finger::Index, 0)).orientation);
  ASSERT_TRUE(curlFinger(model, BodySide::Left, Finger::Index, 1.0));
  EXPECT_GT(towardPalm(model, BodySide::Left, Finger::Index), 0.5);
  EXPECT_NEAR(fingerCurl(model, BodySide::Left, Finger::Index), 1.0, 1e-9);
  for (int joint = 0; joint < fingerJointCount; ++joint) {
    const int bone = fingerBone(model, BodySide::Left, Finger::Index, joint);
    const FingerTurn turn = fingerTurnOf(handFrames(model, BodySide::Left).joints[1][static_cast<size_t>(joint)],
                                         model.bone(bone).orientation);
    // A curl of 1 folds each joint to its own entry of fullFingerCurl, which is in degrees.
    EXPECT_NEAR(turn.fold / degreesToRadians, fullFingerCurl[static_cast<size_t>(joint)], 1e-9);
    if (joint == 0) {
      EXPECT_NEAR(turn.spread, spreadBefore.spread, 1e-9);
    }
  }
  const int first = fingerBone(model, BodySide::Left, Finger::Index, 0);
  for (int i = 0; i < model.boneCount(); ++i) {
    // A finger's three bones follow one another in the model: for the left index finger they are
    // 32 + 3 = 35 to 37.
    if (i >= first && i < first + fingerJointCount) continue;
    // Compared without tolerance, since a curl has no reason to touch another finger's bones, not
    // even to rounding.
    EXPECT_EQ(model.bone(i).orientation.x, before[static_cast<size_t>(i)].x) << model.bone(i).name;
    EXPECT_EQ(model.bone(i).orientation.w, before[static_cast<size_t>(i)].w) << model.bone(i).name;
  }
  // The curl is set, not added: 0.5 after 1.0 reads 0.5.
  ASSERT_TRUE(curlFinger(model, BodySide::Left, Finger::Index, 0.5));
  EXPECT_NEAR(fingerCurl(model, BodySide::Left, Finger::Index), 0.5, 1e-9);
  // Out of range, the curl is held in 0 .. 1.
  ASSERT_TRUE(curlFinger(model, BodySide::Left, Finger::Index, -3.0));
  // The knuckle is still spread, but a spread moves the finger within the hand's plane and so adds
  // nothing toward the palm.
  EXPECT_NEAR(towardPalm(model, BodySide::Left, Finger::Index), 0.0, 1e-9);
}

TEST_F(HandPosing, SpreadFansTheKnucklesApartAndBackKeepingTheirFolds) {
  // Folds one finger first, so that the spread has a fold to preserve.
  ASSERT_TRUE(curlFinger(model, BodySide::Right, Finger::Pinky, 0.5));
  const std::vector<Quaternion> before = orientations(model);
  const double fold = towardPalm(model, BodySide::Right, Finger::Pinky);
  // The angle (degrees) between the index's and the little finger's knuckle bones, seen along the
  // palm's normal.
  const auto apart = [&] {
    const auto direction = [&](Finger finger) {
      const BonePlacement knuckle = placeBone(model, model.bone(fingerBone(model, BodySide::Right, finger, 0)));
      const Vector3 along = knuckle.tip - knuckle.joint;
      // Taking out the part along the palm's normal leaves the spread alone, so the half curled
      // little finger still counts as parallel to the index. The knuckle bone must not point
      // straight along the normal, or nothing is left to normalize.
      return (along - handModelPalm * along.dot(handModelPalm)).normalized();
    };
    return std::acos(direction(Finger::Index).dot(direction(Finger::Pinky))) / degreesToRadians;
  };
  // Near a dot product of 1 the arc cosine magnifies rounding: 1 - 1.1e-16 already gives about
  // 8.5e-7 degrees, so a tolerance of 1e-9 could not hold here.
  EXPECT_NEAR(apart(), 0.0, 1e-6);
  ASSERT_TRUE(spreadHand(model, BodySide::Right, 1.0));
  EXPECT_NEAR(handSpread(model, BodySide::Right), 1.0, 1e-9);
  // Each knuckle turns by its own entry of fullSpread, in degrees, so the angle between two of
  // them is the difference of their entries.
  EXPECT_NEAR(apart(), fullSpread[1] - fullSpread[4], 1e-6);
  EXPECT_NEAR(towardPalm(model, BodySide::Right, Finger::Pinky), fold, 1e-9);
  ASSERT_TRUE(spreadHand(model, BodySide::Right, 0.0));
  for (int i = 0; i < model.boneCount(); ++i) {
    // The snapshot was taken after the curl, so closing the spread must bring back the little
    // finger's fold too, not the rest pose.
    EXPECT_TRUE(sameRotation(model.bone(i).orientation, before[static_cast<size_t>(i)], 1e-9)) << model.bone(i).name;
  }
}

namespace {

// A finger joint forced past its range and where the limits bring it back, degrees.
struct OverBendCase {
  const char* name;
  Finger finger;
  int joint;
  double fold;
  double spread;
  double keptFold;
  double keptSpread;
};

// Only the angle out of range changes: a little finger's knuckle at fold 30, spread -45 comes back
// at 30, -20. Folds end at 0 and 90, and a joint past the knuckle keeps no spread, so 45, 15
// becomes 45, 0.
const OverBendCase overBends[] = {
    {"KnuckleFoldedTooFar", Finger::Index, 0, 150.0, 0.0, 90.0, 0.0},
    {"KnuckleBentBack", Finger::Ring, 0, -40.0, 0.0, 0.0, 0.0},
    {"KnuckleSpreadTooFar", Finger::Pinky, 0, 30.0, -45.0, 30.0, -20.0},
    {"MiddleJointFoldedTooFar", Finger::Middle, 1, 120.0, 0.0, 90.0, 0.0},
    {"LastJointBentBack", Finger::Index, 2, -30.0, 0.0, 0.0, 0.0},
    {"ThumbFoldedTooFar", Finger::Thumb, 1, 100.0, 0.0, 90.0, 0.0},
    {"OutsideJointSpreadDropped", Finger::Middle, 1, 45.0, 15.0, 45.0, 0.0},
};

class FingerOverBend : public HandPosing, public ::testing::WithParamInterface<OverBendCase> {};

}  // namespace

TEST_P(FingerOverBend, LimitsHoldTheJointInItsRange) {
  const OverBendCase& row = GetParam();
  for (const BodySide side : sides) {
    const int bone = fingerBone(model, side, row.finger, row.joint);
    // The same frame both sets the forced turn and reads the kept one, so the two are measured
    // from one zero.
    const FingerJointFrame frame =
        handFrames(model, side).joints[static_cast<size_t>(row.finger)][static_cast<size_t>(row.joint)];
    model.bone(bone).orientation =
        fingerOrientation(frame, {row.fold * degreesToRadians, row.spread * degreesToRadians});
    const JointLimit limit = jointLimit(model, bone);
    // The knuckle counts as a hinge as well, although it keeps some spread.
    EXPECT_EQ(limit.range.kind, JointKind::Hinge);
    keepBoneInRange(model, bone);
    const FingerTurn kept = fingerTurnOf(frame, model.bone(bone).orientation);
    EXPECT_NEAR(kept.fold / degreesToRadians, row.keptFold, 1e-6);
    EXPECT_NEAR(kept.spread / degreesToRadians, row.keptSpread, 1e-6);
    EXPECT_TRUE(finiteUnit(model.bone(bone).orientation, 1e-9));
  }
}

INSTANTIATE_TEST_SUITE_P(Fingers, FingerOverBend, ::testing::ValuesIn(overBends), caseName<OverBendCase>);

TEST_F(HandPosing, EveryShapeLiesWithinTheLimits) {
  for (int shape = 0; shape < handShapeCount; ++shape) {
    applyShape(model, BodySide::Left, static_cast<HandShape>(shape));
    const std::vector<Quaternion> shaped = orientations(model);
    // Covers both hands: the right one, still at rest, must be left alone by the limits too.
    for (int i = humanBoneCount; i < model.boneCount(); ++i) {
      keepBoneInRange(model, i);
      EXPECT_TRUE(sameRotation(model.bone(i).orientation, shaped[static_cast<size_t>(i)], 1e-9))
          << handShapeNames[static_cast<size_t>(shape)] << " " << model.bone(i).name;
    }
  }
}

TEST(HandPosingWithoutFingers, NothingChangesAndNoLimitHolds) {
  Model model;
  // The bones are still there under their finger names but have no roles, so it is the role that
  // makes a bone a finger.
  buildHandModel(model, false);
  const std::vector<Quaternion> before = orientations(model);
  HandPose pose;
  HandShape held = HandShape::Relaxed;
  for (const BodySide side : sides) {
    EXPECT_FALSE(handShapePose(model, side, HandShape::Fist, pose));
    EXPECT_FALSE(heldHandShape(model, side, held));
    EXPECT_FALSE(curlFinger(model, side, Finger::Index, 1.0));
    EXPECT_FALSE(spreadHand(model, side, 1.0));
  }
  // Bone 32 + 5 is the last bone of the left index finger and 32 + 4 the one before it: real
  // bones, turned down only for want of a role.
  EXPECT_FALSE(reachFingerTip(model, humanBoneCount + 5, {1.0, 2.0, 3.0}, true));
  EXPECT_EQ(jointLimit(model, humanBoneCount + 4).range.kind, JointKind::Free);
  for (int i = 0; i < model.boneCount(); ++i) {
    EXPECT_TRUE(sameRotation(model.bone(i).orientation, before[static_cast<size_t>(i)], 0.0)) << model.bone(i).name;
  }
}

namespace {

// A pose of a finger whose fingertip the reach is to find again.
struct FingerReachCase {
  const char* name;
  Finger finger;
  double curl;
  double spread;
  bool limits;
};

const FingerReachCase reaches[] = {
    {"IndexHalfCurled", Finger::Index, 0.5, 0.0, false},
    {"IndexCurledAndSpread", Finger::Index, 0.8, 1.0, true},
    {"PinkyBarelyBent", Finger::Pinky, 0.1, 0.5, true},
    {"ThumbCurled", Finger::Thumb, 0.6, 0.0, true},
};

class FingerReachRow : public HandPosing, public ::testing::WithParamInterface<FingerReachCase> {};

}  // namespace

TEST_P(FingerReachRow, BringsTheTipToAPointTheFingerCanReachInOnePlane) {
  const FingerReachCase& row = GetParam();
  for (const BodySide side : sides) {
    ASSERT_TRUE(spreadHand(model, side, row.spread));
    // The curl comes after the spread and keeps it, so the target holds both.
    ASSERT_TRUE(curlFinger(model, side, row.finger, row.curl));
    const Vector3 target = fingertip(model, side, row.finger);
    // Back to rest, so the reach has to find the pose itself instead of starting from the answer.
    for (Bone& bone : model.bones) bone.orientation = bone.restOrientation;
    const int tip = fingerBone(model, side, row.finger, fingerJointCount - 1);
    // Given the finger's knuckle, the lookup answers with its last bone, the one reachFingerTip
    // takes.
    EXPECT_EQ(reachedFingerTip(model, fingerBone(model, side, row.finger, 0)), tip);
    EXPECT_TRUE(reachFingerTip(model, tip, target, row.limits));
    // Only the tip's place is checked; the joints may fold differently from the pose that made the
    // target.
    EXPECT_LT((fingertip(model, side, row.finger) - target).length(), 0.05);
    // The joints and the tip lie in one plane.
    Vector3 points[fingerJointCount + 1];
    for (int joint = 0; joint < fingerJointCount; ++joint)
      points[joint] = placeBone(model, model.bone(fingerBone(model, side, row.finger, joint))).joint;
    points[fingerJointCount] = fingertip(model, side, row.finger);
    // points[3] is the tip. The normal needs a bent finger, which the rows' curls provide; in a
    // straight one the cross product would be zero.
    const Vector3 normal = (points[1] - points[0]).cross(points[3] - points[0]);
    EXPECT_NEAR(normal.normalized().dot((points[2] - points[0]).normalized()), 0.0, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Fingers, FingerReachRow, ::testing::ValuesIn(reaches), caseName<FingerReachCase>);

TEST_F(HandPosing, AReachToATargetThatIsNotFiniteLeavesTheFinger) {
  ASSERT_TRUE(curlFinger(model, BodySide::Right, Finger::Ring, 0.4));
  const std::vector<Quaternion> before = orientations(model);
  const int tip = fingerBone(model, BodySide::Right, Finger::Ring, fingerJointCount - 1);
  const double nan = std::nan("");
  for (const Vector3& target : {Vector3{nan, 0.0, 0.0}, Vector3{0.0, HUGE_VAL, 0.0}}) {
    // True says that the bone belongs to a finger, not that anything moved; a bone without a
    // finger role gives false.
    EXPECT_TRUE(reachFingerTip(model, tip, target, false));
    for (int i = 0; i < model.boneCount(); ++i) {
      EXPECT_TRUE(nearQuaternion(model.bone(i).orientation, before[static_cast<size_t>(i)], 0.0)) << model.bone(i).name;
    }
  }
}

TEST_F(HandPosing, AReachOutOfTheFingersRangeStaysInItWithLimits) {
  // Behind the back of the hand and far off to the side: no fold backward, no wide spread.
  const Vector3 knuckle = knuckleJoint(model, BodySide::Left, Finger::Middle);
  const int tip = fingerBone(model, BodySide::Left, Finger::Middle, fingerJointCount - 1);
  // The finger is 2.6 long, so the first two targets, about 3.04 and 5 away, are also beyond its
  // reach. The third is the knuckle itself, which gives no direction to turn toward.
  for (const Vector3& off : {Vector3{0.5, -3.0, 0.0}, Vector3{0.0, 0.0, -5.0}, Vector3{0.0, 0.0, 0.0}}) {
    for (Bone& bone : model.bones) bone.orientation = bone.restOrientation;
    EXPECT_TRUE(reachFingerTip(model, tip, knuckle + off, true));
    const HandFrames hand = handFrames(model, BodySide::Left);
    for (int joint = 0; joint < fingerJointCount; ++joint) {
      const Quaternion& q = model.bone(hand.bones[2][static_cast<size_t>(joint)]).orientation;
      // Catches a NaN from a target at zero distance before the angles are read.
      ASSERT_TRUE(finiteUnit(q, 1e-9));
      const FingerTurn turn = fingerTurnOf(hand.joints[2][static_cast<size_t>(joint)], q);
      EXPECT_GE(turn.fold, -1e-9);
      // The same bounds as in overBends: folds from 0 to 90 degrees and at most 20 of spread
      // either way, with a little room for rounding.
      EXPECT_LE(turn.fold, 90.0 * degreesToRadians + 1e-9);
      EXPECT_LE(std::fabs(turn.spread), 20.0 * degreesToRadians + 1e-9);
    }
  }
}
