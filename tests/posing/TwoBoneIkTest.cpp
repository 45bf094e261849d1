/*
 * Checks how dragging the mouse up and down bends a chain of three bones so that its root and end
 * joints come to a wanted distance. A case builds a model with makeChain, captures the chain with
 * startTwoBoneIk and then sends steps through dragUp, reading the results from the bones and from
 * the session's interaction state. The capture holds pointers to the bones and their orientations
 * at that moment, so it has to follow makeChain and be repeated after each rebuild. Further cases
 * check the hinge axis, the chain markers and an imported rig without the mouse, through the
 * functions that compute them.
 */
#include "posing/TwoBoneIk.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "state/InteractionState.h"
#include "model/BoneRoles.h"
#include "posing/BonePlacement.h"
#include "posing/PosingFixture.h"
#include "posing/SampleFixture.h"
#include "actions/BoneDrag.h"
#include "render/BoneMarkers.h"
#include "support/TestSession.h"
#include "support/OffscreenGl.h"

namespace {

using tablerows::operator<<;

// A unit axis without a z part, 40 degrees round from x. Bones run along their own z, so a turn
// about it is a pure bend: a turn of 100 degrees puts the next bone exactly 100 degrees off the
// line.
const Vector3 flatAxis{std::cos(40.0 * degreesToRadians), std::sin(40.0 * degreesToRadians), 0.0};

// Turns about no particular axis, for the root and end bones and the model's root.
const Quaternion tiltedRoot = turnDegrees({1.0, 2.0, 3.0}, 40.0);
const Quaternion tiltedEnd = turnDegrees({-2.0, 0.5, 1.0}, 75.0);
const Quaternion tiltedModel = turnDegrees({0.0, 1.0, 1.0}, 25.0);

// The status text for an angle in radians. The comparison with it is by whole string, so the
// program's text must agree to the six significant digits that %g prints and include the line end.
std::string angleText(double radians) {
  char text[64];
  std::snprintf(text, sizeof text, "angle: %g\n", radians);
  return text;
}

// A model whose bones 1, 2 and 3 form the chain (root, middle, end) of the selected bone 3,
// below a turned bone 0, so the chain's frames are not the model's.
class TwoBoneIkTest : public PosingTest {
 protected:
  // Builds the chain afresh and puts the mouse back at (300, 200), so a case may call it again for
  // a second run from the same start. It does not touch the captured chain or the wanted distance;
  // those change with the next startTwoBoneIk.
  void makeChain(double rootLength, double middleLength, const Quaternion& root, const Quaternion& middle,
                 const Quaternion& end) {
    // Each row is parent index, length and orientation relative to the parent. The end bone's
    // length of 8 plays no part in the distance, which is measured between joints.
    buildModel(model, {{-1, 10.0, tiltedModel}, {0, rootLength, root}, {1, middleLength, middle}, {2, 8.0, end}});
    session().interaction.currentModel = &model;
    select(3);
    session().interaction.lastMouseX = 300;
    session().interaction.lastMouseY = 200;
  }

  // Sets the index and the pointer together, since the session keeps both for the one selected
  // bone. The pointer leads into the model, so this comes after the model is built.
  void select(int index) {
    session().interaction.selectedBoneIndex = index;
    session().interaction.selectedBone = &model.bone(index);
  }

  // One drag step of dyUp pixels upwards, through the drag handler as the mouse gives it.
  void dragUp(int dyUp) {
    // Window y grows downwards, so moving up subtracts: from y 200, dragUp(10) moves the mouse to
    // 190. The handler stores the new position, which makes the next call continue from there.
    dragRotateBone(session(), session().interaction.lastMouseX, session().interaction.lastMouseY - dyUp);
  }

  Bone& chainRoot() { return model.bone(1); }
  Bone& chainMiddle() { return model.bone(2); }
  Bone& chainEnd() { return model.bone(3); }

  // Measures from the root bone's joint to the end bone's joint, the length that the wanted
  // distance stands for. For lengths 30 and 20 and a bend b across the bones it is the root of 900
  // + 400 + 1200 cos b, so 43.59 at 60 degrees.
  double rootToEndDistance() { return (jointPosition(chainEnd()) - jointPosition(chainRoot())).length(); }

  std::vector<Quaternion> orientations() const {
    std::vector<Quaternion> result;
    for (const Bone& bone : model.bones) result.push_back(bone.orientation);
    return result;
  }

  // The tolerance of 0.0 asks for the very same numbers, so even a recomputation that differs only
  // by rounding fails here.
  void expectOrientations(const std::vector<Quaternion>& expected) {
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_TRUE(nearQuaternion(model.bones[i].orientation, expected[i], 0.0)) << "bone " << i;
    }
  }

  // Holds after a drag step on whatever chain: unit orientations, a finite distance and a status
  // text with a finite angle. A NaN angle is caught too, because strtod reads "nan" back as NaN.
  void expectChainFinite() {
    for (Bone* bone : {&chainRoot(), &chainMiddle(), &chainEnd()}) EXPECT_TRUE(finiteUnit(bone->orientation, 1e-9));
    EXPECT_TRUE(std::isfinite(session().interaction.ikDistance));
    const std::string status = session().interaction.statusMessage;
    // The search from position 0 finds only a text that begins with the prefix. The assertion
    // leaves the helper on failure, so the next line skips seven characters only where those seven
    // are known to be there.
    ASSERT_EQ(status.rfind("angle: ", 0), 0u) << status;
    EXPECT_TRUE(std::isfinite(std::strtod(status.c_str() + 7, nullptr))) << status;
  }
};

TEST_F(TwoBoneIkTest, StartWithoutAGrandparentChangesNothing) {
  makeChain(30.0, 20.0, tiltedRoot, turnDegrees(xAxis, 60.0), tiltedEnd);
  const std::vector<Quaternion> before = orientations();
  // Bone 0 has no parent and bone 1 has a parent but no grandparent, so neither can be the end of
  // a chain of three.
  for (int index : {0, 1}) {
    select(index);
    startTwoBoneIk(session());
    EXPECT_EQ(session().ikChain.rootBone, nullptr) << index;
    EXPECT_EQ(session().interaction.dragMode, Heading) << index;
    EXPECT_EQ(session().interaction.ikDistance, 0.0) << index;
  }
  expectOrientations(before);
}

TEST_F(TwoBoneIkTest, StartCapturesTheChainAsStoredAndTheAxisWithItsTurnUnder180Degrees) {
  // Multiplying by (0, 0, 0, -1) flips the sign of all four components and leaves the rotation as
  // it was. The vector part now points along -flatAxis, yet the captured axis must be +flatAxis,
  // about which the turn is 50 degrees and not 310.
  const Quaternion negated = turnDegrees(flatAxis, 50.0) * Quaternion(0.0, 0.0, 0.0, -1.0);
  makeChain(30.0, 20.0, tiltedRoot, negated, tiltedEnd);
  startTwoBoneIk(session());
  EXPECT_EQ(session().interaction.dragMode, TwoBoneIK);
  EXPECT_EQ(session().ikChain.rootBone, &chainRoot());
  EXPECT_EQ(session().ikChain.middleBone, &chainMiddle());
  EXPECT_EQ(session().ikChain.endBone, &chainEnd());
  EXPECT_TRUE(nearVector(session().ikChain.axis, flatAxis));
  // The saved orientations keep the stored signs: only the axis is brought to the turn under 180
  // degrees, and the start writes nothing to the bones.
  EXPECT_TRUE(nearQuaternion(session().ikChain.savedRootOrientation, tiltedRoot, 0.0));
  EXPECT_TRUE(nearQuaternion(session().ikChain.savedMiddleOrientation, negated, 0.0));
  EXPECT_TRUE(nearQuaternion(session().ikChain.savedEndOrientation, tiltedEnd, 0.0));
  EXPECT_TRUE(nearQuaternion(chainMiddle().orientation, negated, 0.0));
}

struct HingeAxisCase {
  const char* name;
  Quaternion orientation;
  Vector3 axis;
};

class HingeAxis : public ::testing::TestWithParam<HingeAxisCase> {};

// GoogleTest finds the printer by argument-dependent lookup, through the using-declaration at the
// top of this namespace. Without it a failing case would be shown as the raw bytes of its row.
TEST(TableRows, PrintAsTheirName) {
  EXPECT_EQ(::testing::PrintToString(HingeAxisCase{"Turn", identity, xAxis}), "Turn");
}

// An orientation with no usable axis, such as no turn at all, gives x as the fallback, so a
// straight arm still has a hinge to bend about.
TEST_P(HingeAxis, IsTheUnitAxisOfTheTurnOrTheRootBonesX) {
  EXPECT_TRUE(nearVector(hingeAxis(GetParam().orientation), GetParam().axis, 1e-12));
}

// The vector (1, 2, 2) has length 3, hence the factor of a third. A turn of 200 degrees about y is
// one of 160 about -y. The squares of 1e300 overflow a double, so that row needs scaling before
// its length is taken, and a vector part near 1e-17 counts as rounding and not as an axis.
INSTANTIATE_TEST_SUITE_P(
    MiddleOrientations, HingeAxis,
    ::testing::Values(HingeAxisCase{"Turn", turnDegrees({1.0, 2.0, 2.0}, 30.0), Vector3(1.0, 2.0, 2.0) * (1.0 / 3.0)},
                      HingeAxisCase{"NegatedTurn", turnDegrees({1.0, 2.0, 2.0}, 30.0) * Quaternion(0.0, 0.0, 0.0, -1.0),
                                    Vector3(1.0, 2.0, 2.0) * (1.0 / 3.0)},
                      HingeAxisCase{"TurnPast180", turnDegrees(yAxis, 200.0), {0.0, -1.0, 0.0}},
                      HingeAxisCase{"HalfTurn", turnDegrees(zAxis, 180.0), zAxis},
                      HingeAxisCase{"NotUnit", {0.0, 0.0, 3.0, 4.0}, zAxis},
                      HingeAxisCase{"Huge", {0.0, 1e300, 0.0, 1e300}, yAxis},
                      HingeAxisCase{"Identity", identity, xAxis},
                      HingeAxisCase{"NegatedIdentity", {0.0, 0.0, 0.0, -1.0}, xAxis},
                      HingeAxisCase{"RoundingNoise", {1e-17, -3e-18, 2e-17, 1.0}, xAxis},
                      HingeAxisCase{"Zero", {0.0, 0.0, 0.0, 0.0}, xAxis},
                      HingeAxisCase{"NotANumber", {std::nan(""), 1.0, 0.0, 1.0}, xAxis}),
    caseName<HingeAxisCase>);

struct StartDistanceCase {
  const char* name;
  Quaternion middle;
};

class StartDistance : public TwoBoneIkTest, public ::testing::WithParamInterface<StartDistanceCase> {};

TEST_P(StartDistance, IsTheRootToEndDistanceTheChainHasHeldInItsRange) {
  makeChain(30.0, 20.0, tiltedRoot, GetParam().middle, tiltedEnd);
  const double actual = rootToEndDistance();
  startTwoBoneIk(session());
  // With lengths 30 and 20 the range runs from 30 - 20 + 1 = 11 to 30 + 20 - 1 = 49. The straight
  // chain measures 50 and starts at 49, the one folded by 179.5 degrees measures about 10 and
  // starts at 11, and the one bent by 90 degrees keeps its 36.06.
  EXPECT_NEAR(session().interaction.ikDistance, std::min(std::max(actual, 11.0), 49.0), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    MiddleTurns, StartDistance,
    ::testing::Values(StartDistanceCase{"Straight", identity}, StartDistanceCase{"Bent30", turnDegrees(xAxis, 30.0)},
                      StartDistanceCase{"Bent90", turnDegrees(xAxis, 90.0)},
                      StartDistanceCase{"Bent150", turnDegrees(flatAxis, 150.0)},
                      StartDistanceCase{"Folded", turnDegrees(xAxis, 179.5)},
                      StartDistanceCase{"NegatedScalar", turnDegrees(xAxis, 70.0) * Quaternion(0.0, 0.0, 0.0, -1.0)},
                      StartDistanceCase{"Past180", turnDegrees(yAxis, 250.0)},
                      StartDistanceCase{"NotAHinge", turnDegrees({1.0, 1.0, 1.0}, 80.0)},
                      StartDistanceCase{"NotUnit", Quaternion(0.0, 1.0, 0.0, 1.0)}),
    caseName<StartDistanceCase>);

// The expected distances come from the absolute lengths: their sum less one at the top, their
// difference plus one at the bottom. For 0.5 and 0.5 that gives a top of 0 below a bottom of 1,
// and there the top wins, so all three values are 0.
struct RangeCase {
  const char* name;
  double rootLength;
  double middleLength;
  double top;          // after dragging far up
  double oneBelowTop;  // one pixel down from there
  double bottom;       // after dragging far down
};

class DistanceRange : public TwoBoneIkTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DistanceRange, HoldsTheWantedDistanceOneUnitShortOfFoldedAndStraight) {
  const RangeCase& c = GetParam();
  makeChain(c.rootLength, c.middleLength, tiltedRoot, turnDegrees(xAxis, 60.0), tiltedEnd);
  startTwoBoneIk(session());
  dragUp(1000);
  EXPECT_EQ(session().interaction.ikDistance, c.top);
  expectChainFinite();
  const std::vector<Quaternion> straightest = orientations();
  // Pulling on at the top must leave the bones untouched to the last digit.
  dragUp(5);
  EXPECT_EQ(session().interaction.ikDistance, c.top);
  expectOrientations(straightest);
  // One pixel is one unit, and the pixels dragged beyond the top are not remembered: after 1000
  // and 5 too many, the first pixel down already gives 48 from 49.
  dragUp(-1);
  EXPECT_EQ(session().interaction.ikDistance, c.oneBelowTop);
  dragUp(-1000);
  EXPECT_EQ(session().interaction.ikDistance, c.bottom);
  expectChainFinite();
}

INSTANTIATE_TEST_SUITE_P(Lengths, DistanceRange,
                         ::testing::Values(RangeCase{"Unequal", 30.0, 20.0, 49.0, 48.0, 11.0},
                                           RangeCase{"LongerMiddle", 20.0, 30.0, 49.0, 48.0, 11.0},
                                           RangeCase{"Equal", 25.0, 25.0, 49.0, 48.0, 1.0},
                                           RangeCase{"NegativeLength", -30.0, 20.0, 49.0, 48.0, 11.0},
                                           RangeCase{"UnderOneEqual", 0.5, 0.5, 0.0, 0.0, 0.0},
                                           RangeCase{"UnderOneUnequal", 0.75, 0.25, 0.0, 0.0, 0.0}),
                         caseName<RangeCase>);

TEST_F(TwoBoneIkTest, HorizontalDragKeepsTheDistanceAndRewritesThePoseFromTheSavedOne) {
  makeChain(30.0, 20.0, tiltedRoot, turnDegrees(xAxis, 60.0), tiltedEnd);
  startTwoBoneIk(session());
  dragUp(-12);
  const double distance = session().interaction.ikDistance;
  const std::vector<Quaternion> pose = orientations();
  // Spoils the bones on purpose. The sideways step brings the earlier pose back exactly, which
  // shows that a step works from the saved orientations and the distance, not from what the bones
  // hold now.
  for (Bone* bone : {&chainRoot(), &chainMiddle(), &chainEnd()}) bone->orientation = turnDegrees(zAxis, 5.0);
  dragRotateBone(session(), session().interaction.lastMouseX + 40, session().interaction.lastMouseY);
  EXPECT_EQ(session().interaction.ikDistance, distance);
  expectOrientations(pose);
}

// A straight arm (no turn in the middle bone) bends about the root bone's x axis; the
// middle bone takes the whole bend, the root and end bones half of it back.
TEST_F(TwoBoneIkTest, StraightArmBendsAboutTheRootBonesX) {
  makeChain(30.0, 20.0, tiltedRoot, identity, tiltedEnd);
  startTwoBoneIk(session());
  // The straight chain measures 50, so the start holds it at 49 and nine pixels down make an exact
  // 40.
  EXPECT_EQ(session().interaction.ikDistance, 49.0);
  dragUp(-9);
  ASSERT_EQ(session().interaction.ikDistance, 40.0);
  // The law of cosines for the angle between the two bones: (1600 - 900 - 400) / 1200 = 0.25, a
  // bend of about 75.5 degrees. The root and end bones each turn back by about 37.8 degrees.
  const double bend = std::acos((40.0 * 40.0 - 30.0 * 30.0 - 20.0 * 20.0) / (2.0 * 30.0 * 20.0));
  const Quaternion share = Quaternion::axisAngle(xAxis, -bend / 2.0);
  EXPECT_TRUE(nearQuaternion(chainMiddle().orientation, Quaternion::axisAngle(xAxis, bend)));
  EXPECT_TRUE(nearQuaternion(chainRoot().orientation, tiltedRoot * share));
  EXPECT_TRUE(nearQuaternion(chainEnd().orientation, tiltedEnd * share));
  // The status shows a quarter of the bend in radians, here 1.31812 / 4 = 0.329529.
  EXPECT_EQ(std::string(session().interaction.statusMessage), angleText(bend / 4.0));
  EXPECT_NEAR(rootToEndDistance(), 40.0, 1e-9);
}

struct HingeChainCase {
  const char* name;
  double rootLength;
  double middleLength;
  Quaternion root;
  Quaternion middle;
  Quaternion end;
};

// Pixels upwards, one step after another. The chain of 30 and 20 bent by 60 degrees goes 43.59, 49
// (held), 34, 49 (held), 46, 11 (held), 33, 37, 28, so the list covers no motion, both ends of the
// range and the way back from each.
const std::vector<int> dragSteps = {0, 7, -15, 1000, -3, -1000, 22, 4, -9};

// The identity rotation with its sign flipped. As a factor it negates all four components of an
// orientation without changing the rotation.
const Quaternion negatedScalar{0.0, 0.0, 0.0, -1.0};

// Chains whose middle bone turns about an axis across its length.
const auto hingeChains =
    ::testing::Values(HingeChainCase{"AboutX", 30.0, 20.0, tiltedRoot, turnDegrees(xAxis, 60.0), tiltedEnd},
                      HingeChainCase{"AboutAFlatAxis", 25.0, 25.0, tiltedRoot, turnDegrees(flatAxis, 100.0), tiltedEnd},
                      HingeChainCase{"LongerMiddle", 12.0, 40.0, tiltedRoot, turnDegrees(flatAxis, 60.0), tiltedEnd},
                      HingeChainCase{"NegatedScalar", 30.0, 20.0, tiltedRoot, turnDegrees(yAxis, 45.0) * negatedScalar,
                                     tiltedEnd},
                      HingeChainCase{"Past180", 25.0, 25.0, tiltedRoot, turnDegrees(xAxis, 250.0), tiltedEnd},
                      HingeChainCase{"NegatedPast180", 30.0, 20.0, tiltedRoot* negatedScalar,
                                     turnDegrees(flatAxis, 230.0) * negatedScalar, tiltedEnd});

class HingeChain : public TwoBoneIkTest, public ::testing::WithParamInterface<HingeChainCase> {
 protected:
  // Only builds the chain. The tests call startTwoBoneIk themselves, because some first record the
  // pose that the start is to capture.
  void SetUp() override {
    TwoBoneIkTest::SetUp();
    const HingeChainCase& c = GetParam();
    makeChain(c.rootLength, c.middleLength, c.root, c.middle, c.end);
  }
};

TEST_P(HingeChain, RootToEndDistanceFollowsTheWantedDistance) {
  startTwoBoneIk(session());
  for (int step : dragSteps) {
    dragUp(step);
    // A turn across the bone's length is wholly a bend, so the distance can be met to rounding,
    // including at the steps held at an end of the range.
    EXPECT_NEAR(rootToEndDistance(), session().interaction.ikDistance, 1e-9) << "after " << step;
  }
}

TEST_P(HingeChain, AStepWithNoMotionKeepsThePoseItWasSetUpFrom) {
  const std::vector<Quaternion> before = orientations();
  startTwoBoneIk(session());
  dragUp(0);
  // Compares rotations, not components, since a pose written anew may carry the opposite sign. It
  // can hold only because each chain here starts inside its range; a straight one would be drawn
  // in from 50 to 49 by the same step.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(sameRotation(model.bones[i].orientation, before[i])) << i;
}

TEST_P(HingeChain, ThePoseDependsOnlyOnTheDistanceNotOnThePath) {
  const HingeChainCase& c = GetParam();
  startTwoBoneIk(session());
  // The three steps add up to -5, the single step of the second run. Neither run reaches an end of
  // the range, where surplus pixels would be dropped and the sums would no longer agree.
  dragUp(-6);
  dragUp(2);
  dragUp(-1);
  const std::vector<Quaternion> stepwise = orientations();
  makeChain(c.rootLength, c.middleLength, c.root, c.middle, c.end);
  startTwoBoneIk(session());
  dragUp(-5);
  for (size_t i = 0; i < stepwise.size(); ++i)
    EXPECT_TRUE(nearQuaternion(model.bones[i].orientation, stepwise[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Chains, HingeChain, hingeChains, caseName<HingeChainCase>);

// Chains whose middle or end joint sits off its parent's tip, as a finger's knuckle sits off
// the hand's: the joint offsets are the joints' real places, in the parent's frame.
struct OffsetChainCase {
  const char* name;
  // Without a value the joint stays at its parent's tip, as in the plain chains.
  std::optional<Vector3> middleJoint;
  std::optional<Vector3> endJoint;
  Quaternion middle;
};

// In the last row the offsets have 8 and 3 along x, which is also the hinge. Bending about x
// cannot change that part, so the end joint stays 11 units along the hinge from the root joint
// however far the chain folds.
const auto offsetChains = ::testing::Values(OffsetChainCase{"MiddleOffTheRootsTip", Vector3{6.0, -4.0, 22.0},
                                                            std::nullopt, turnDegrees(xAxis, 60.0)},
                                            OffsetChainCase{"EndOffTheMiddlesTip", std::nullopt,
                                                            Vector3{-5.0, 3.0, 14.0}, turnDegrees(flatAxis, 100.0)},
                                            OffsetChainCase{"BothOffAndAlongTheHinge", Vector3{8.0, 2.0, 25.0},
                                                            Vector3{3.0, 7.0, 12.0}, turnDegrees(xAxis, 250.0)});

class OffsetChain : public TwoBoneIkTest, public ::testing::WithParamInterface<OffsetChainCase> {
 protected:
  void SetUp() override {
    TwoBoneIkTest::SetUp();
    const OffsetChainCase& c = GetParam();
    makeChain(30.0, 20.0, tiltedRoot, c.middle, tiltedEnd);
    // Set after makeChain, which builds the bones. From here on the lengths 30 and 20 no longer
    // tell where the joints are.
    chainMiddle().jointOffset = c.middleJoint;
    chainEnd().jointOffset = c.endJoint;
  }

  // Takes the joints as placeBone puts them in the model, so the check covers the offsets and not
  // just the bone lengths.
  double realRootToEndDistance() {
    return (placeBone(model, chainEnd()).joint - placeBone(model, chainRoot()).joint).length();
  }
};

TEST_P(OffsetChain, RootToEndDistanceBetweenTheRealJointsFollowsTheWantedDistance) {
  startTwoBoneIk(session());
  // The start distance must equal the measured one, which also shows that none of these chains
  // begins outside its range.
  EXPECT_NEAR(session().interaction.ikDistance, realRootToEndDistance(), 1e-9);
  for (int step : dragSteps) {
    dragUp(step);
    expectChainFinite();
    EXPECT_NEAR(realRootToEndDistance(), session().interaction.ikDistance, 1e-9) << "after " << step;
  }
}

TEST_P(OffsetChain, AStepWithNoMotionKeepsThePoseItWasSetUpFrom) {
  const std::vector<Quaternion> before = orientations();
  startTwoBoneIk(session());
  dragUp(0);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(sameRotation(model.bones[i].orientation, before[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Chains, OffsetChain, offsetChains, caseName<OffsetChainCase>);

TEST_P(HingeChain, JointOffsetsAtTheParentsTipsBendAsTheTipsDo) {
  startTwoBoneIk(session());
  for (int step : dragSteps) dragUp(step);
  const std::vector<Quaternion> atTips = orientations();
  const HingeChainCase& c = GetParam();
  makeChain(c.rootLength, c.middleLength, c.root, c.middle, c.end);
  // The tip lies at the bone's length along its own z, so these offsets describe the same chain in
  // the other way. Both runs take the same steps and must end in the same rotations.
  chainMiddle().jointOffset = Vector3{0.0, 0.0, c.rootLength};
  chainEnd().jointOffset = Vector3{0.0, 0.0, c.middleLength};
  startTwoBoneIk(session());
  for (int step : dragSteps) dragUp(step);
  for (size_t i = 0; i < atTips.size(); ++i) EXPECT_TRUE(sameRotation(model.bones[i].orientation, atTips[i])) << i;
}

TEST_F(TwoBoneIkTest, EqualLengthsKeepTheDirectionFromRootToEnd) {
  for (const Quaternion& middle :
       {turnDegrees(flatAxis, 100.0), turnDegrees(xAxis, 250.0), turnDegrees(yAxis, 45.0) * negatedScalar,
        turnDegrees(flatAxis, 230.0) * negatedScalar}) {
    makeChain(25.0, 25.0, tiltedRoot, middle, tiltedEnd);
    const Vector3 start = jointPosition(chainEnd()) - jointPosition(chainRoot());
    // Two equal bones form an isosceles triangle, so the line to the end joint lies half the bend
    // off the root bone. When the bend goes from 100 to 60 degrees that angle drops from 50 to 30,
    // and the root bone's own turn of 20 makes up for it. The range of this chain ends at 1, so
    // the divisions by the length do not meet zero.
    const Vector3 direction = start * (1.0 / start.length());
    startTwoBoneIk(session());
    for (int step : dragSteps) {
      dragUp(step);
      const Vector3 now = jointPosition(chainEnd()) - jointPosition(chainRoot());
      EXPECT_TRUE(nearVector(now * (1.0 / now.length()), direction, 1e-9)) << "after " << step;
    }
  }
}

TEST_F(TwoBoneIkTest, ChainTurnedAboutXKeepsTheEndBonesModelFrameOrientation) {
  // Turns about one axis simply add up. With 70 degrees in the middle the chain sums to 20 + 70 -
  // 35 = 55; a bend larger by 30 gives 5 + 100 - 50, again 55, so the end bone keeps its
  // orientation in the model.
  for (const Quaternion& middle : {turnDegrees(xAxis, 70.0), turnDegrees(xAxis, 250.0), turnDegrees(xAxis, -40.0)}) {
    makeChain(30.0, 20.0, turnDegrees(xAxis, 20.0), middle, turnDegrees(xAxis, -35.0));
    const Quaternion endWorld = chainEnd().worldOrientation();
    startTwoBoneIk(session());
    for (int step : dragSteps) {
      dragUp(step);
      EXPECT_TRUE(sameRotation(chainEnd().worldOrientation(), endWorld)) << "after " << step;
      EXPECT_NEAR(rootToEndDistance(), session().interaction.ikDistance, 1e-9) << "after " << step;
    }
  }
}

struct DegenerateCase {
  const char* name;
  double rootLength;
  double middleLength;
  Quaternion root;
  Quaternion middle;
  Quaternion end;
  bool keepsSavedPose;  // the distance does not depend on the bend, so nothing moves
};

class DegenerateChain : public TwoBoneIkTest, public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(DegenerateChain, EveryStepGivesFiniteUnitOrientations) {
  const DegenerateCase& c = GetParam();
  makeChain(c.rootLength, c.middleLength, c.root, c.middle, c.end);
  startTwoBoneIk(session());
  ASSERT_EQ(session().interaction.dragMode, TwoBoneIK);
  EXPECT_TRUE(std::isfinite(session().interaction.ikDistance));
  for (int step : dragSteps) {
    dragUp(step);
    expectChainFinite();
    // If one length is zero the distance equals the other length at any bend. The bones then keep
    // their saved rotations, brought to unit length.
    if (c.keepsSavedPose) {
      EXPECT_TRUE(sameRotation(chainRoot().orientation, unit(c.root)));
      EXPECT_TRUE(sameRotation(chainMiddle().orientation, unit(c.middle)));
      EXPECT_TRUE(sameRotation(chainEnd().orientation, unit(c.end)));
    }
  }
}

const Quaternion bent = turnDegrees(xAxis, 60.0);
const Quaternion zero{0.0, 0.0, 0.0, 0.0};

// The rows reach the limits of the arithmetic: squares of 1e300 overflow, squares of 3e-310 vanish
// to zero, and a quaternion of four zeros has no direction to normalise. A middle bone turned
// about z twists without bending, so it gives no fold although it has a turn.
INSTANTIATE_TEST_SUITE_P(
    Chains, DegenerateChain,
    ::testing::Values(
        DegenerateCase{"ZeroRootLength", 0.0, 20.0, tiltedRoot, bent, tiltedEnd, true},
        DegenerateCase{"ZeroMiddleLength", 30.0, 0.0, tiltedRoot, bent, tiltedEnd, true},
        DegenerateCase{"BothLengthsZero", 0.0, 0.0, tiltedRoot, bent, tiltedEnd, true},
        DegenerateCase{"UnderOneFarApart", 0.1, 0.2, tiltedRoot, bent, tiltedEnd, false},
        DegenerateCase{"UnderOneEqual", 0.5, 0.5, tiltedRoot, bent, tiltedEnd, false},
        DegenerateCase{"UnderOneSummingToHalf", 0.3, 0.2, tiltedRoot, bent, tiltedEnd, false},
        DegenerateCase{"NegativeLengths", -30.0, -20.0, tiltedRoot, bent, tiltedEnd, false},
        DegenerateCase{"StraightMiddle", 30.0, 20.0, tiltedRoot, identity, tiltedEnd, false},
        DegenerateCase{"NegatedIdentityMiddle", 30.0, 20.0, tiltedRoot, negatedScalar, tiltedEnd, false},
        DegenerateCase{"NoisyStraightMiddle", 30.0, 20.0, tiltedRoot, {1e-17, 0.0, -2e-17, 1.0}, tiltedEnd, false},
        DegenerateCase{"HalfTurnMiddle", 30.0, 20.0, tiltedRoot, turnDegrees(xAxis, 180.0), tiltedEnd, false},
        DegenerateCase{"MiddleAboutZ", 30.0, 20.0, tiltedRoot, turnDegrees(zAxis, 40.0), tiltedEnd, false},
        DegenerateCase{"ZeroMiddle", 30.0, 20.0, tiltedRoot, zero, tiltedEnd, false},
        DegenerateCase{"ScaledMiddle", 30.0, 20.0, tiltedRoot, {0.0, 0.0, 0.0, 2.0}, tiltedEnd, false},
        DegenerateCase{"HugeMiddle", 30.0, 20.0, tiltedRoot, {1e300, 0.0, 0.0, 1.7e300}, tiltedEnd, false},
        DegenerateCase{"TinyMiddle", 30.0, 20.0, tiltedRoot, {3e-310, 0.0, 0.0, 5e-310}, tiltedEnd, false},
        DegenerateCase{"ZeroRootAndEnd", 30.0, 20.0, zero, bent, zero, false},
        DegenerateCase{"HugeRootAndEnd", 30.0, 20.0, {1e300, 1e300, 0.0, 0.0}, bent, {0.0, 0.0, 1e308, 1e308}, false},
        DegenerateCase{"ScaledEverything",
                       30.0,
                       20.0,
                       {0.0, 0.0, 0.0, 7.0},
                       {3.0, 0.0, 0.0, 0.5},
                       {0.2, 0.0, 0.0, 0.1},
                       false}),
    caseName<DegenerateCase>);

TEST_F(TwoBoneIkTest, SavedOrientationsOfAnyNormStillBendTheChainToTheWantedDistance) {
  // The middle (3, 0, 0, 4) has norm 5 and stands for a turn of about 73.7 degrees about x, so the
  // chain starts at a distance of about 40.4. The root and end are identities scaled by 5 and 0.1.
  makeChain(30.0, 20.0, Quaternion(0.0, 0.0, 0.0, 5.0), Quaternion(3.0, 0.0, 0.0, 4.0), Quaternion(0.0, 0.0, 0.0, 0.1));
  startTwoBoneIk(session());
  for (int step : dragSteps) {
    dragUp(step);
    EXPECT_NEAR(rootToEndDistance(), session().interaction.ikDistance, 1e-9) << "after " << step;
  }
}

TEST_F(TwoBoneIkTest, ADragStepWithNoChainSetUpChangesNothing) {
  makeChain(30.0, 20.0, tiltedRoot, bent, tiltedEnd);
  // Sets the mode by hand without startTwoBoneIk, so the handler meets a chain with no bones. It
  // must still take note of the mouse, or the next drag would begin with a jump.
  session().interaction.dragMode = TwoBoneIK;
  const std::vector<Quaternion> before = orientations();
  dragUp(10);
  expectOrientations(before);
  EXPECT_EQ(session().interaction.ikDistance, 0.0);
  EXPECT_EQ(session().interaction.lastMouseY, 190);
}

struct MarkerAxisCase {
  const char* name;
  Vector3 hinge;
  // The zero vector stands for no turn: the hinge is already along the disc's normal.
  Vector3 turnAxis;
};

class MarkerTurn : public ::testing::TestWithParam<MarkerAxisCase> {};

TEST_P(MarkerTurn, TurnsTheDiscIntoTheBendPlane) {
  const MarkerAxisCase& c = GetParam();
  const Vector3 turnAxis = ikMarkerTurnAxis(c.hinge);
  EXPECT_TRUE(nearVector(turnAxis, c.turnAxis));
  // The quarter turn reaches -hinge only for a hinge without a z part. For (0.6, 0, 0.8) it ends
  // on -x, so that row is checked by its axis alone.
  if (turnAxis.length() > 0.0 && c.hinge.z == 0.0) {
    // The disc's normal +z ends on -axis: the disc lies across the hinge.
    EXPECT_TRUE(nearVector(Quaternion::axisAngle(turnAxis, 90.0 * degreesToRadians).rotate(zAxis), c.hinge * -1.0));
  }
}

INSTANTIATE_TEST_SUITE_P(HingeAxes, MarkerTurn,
                         ::testing::Values(MarkerAxisCase{"X", xAxis, {0.0, -1.0, 0.0}},
                                           MarkerAxisCase{"Y", yAxis, {1.0, 0.0, 0.0}},
                                           MarkerAxisCase{"Flat", flatAxis, {flatAxis.y, -flatAxis.x, 0.0}},
                                           MarkerAxisCase{"Tilted", {0.6, 0.0, 0.8}, {0.0, -1.0, 0.0}},
                                           MarkerAxisCase{"AlongZ", zAxis, {0.0, 0.0, 0.0}},
                                           MarkerAxisCase{"AlongMinusZ", {0.0, 0.0, -1.0}, {0.0, 0.0, 0.0}},
                                           MarkerAxisCase{"AlmostZ", {1e-12, 0.0, 1.0}, {0.0, 0.0, 0.0}}),
                         caseName<MarkerAxisCase>);

// The context has to exist before the first GL call. The stack starts from a translation, so
// drawing that merely reset the matrix to the identity would be noticed, and the exact comparison
// leaves no room for undoing a transform by its inverse.
TEST_F(TwoBoneIkTest, MarkersLeaveTheMatrixStackAsTheyFoundItForAnyHinge) {
  offscreenGl();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(1.0, 2.0, 3.0);
  GLdouble before[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, before);
  for (const Quaternion& middle : {bent, turnDegrees(zAxis, 40.0), identity}) {
    makeChain(30.0, 20.0, tiltedRoot, middle, tiltedEnd);
    startTwoBoneIk(session());
    drawIkChainMarkers(session().ikChain, false);
    GLdouble after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace

// A rig that rests with an elbow or a knee overstretched (bent a little against the human way):
// a drag that shortens the chain folds the forearm to the front and the lower leg to the back.
namespace {

struct OverstretchedCase {
  const char* name;
  gltftest::Role moved;  // the joint moved in the rig's rest, off the straight line
  Vector3 offBy;         // by this, in the glTF frame (facing +z)
  int end;               // the chain's end bone
  double towardFront;    // the sign the fold must lean toward the body's front
};

// The rig faces +z in glTF. Moving the hand 0.03 backwards overstretches the elbow, and moving the
// foot 0.03 forwards does the same to the knee.
const OverstretchedCase overstretched[] = {
    {"ElbowFoldsForward", gltftest::RHand, {0.0, 0.0, -0.03}, boneWithRole(BoneRole::Hand, BodySide::Right), 1.0},
    {"KneeFoldsBackward", gltftest::RFoot, {0.0, 0.0, 0.03}, boneWithRole(BoneRole::Ankle, BodySide::Right), -1.0},
};

class OverstretchedRig : public PosingTest, public ::testing::WithParamInterface<OverstretchedCase> {};

}  // namespace

TEST_P(OverstretchedRig, FoldsTheHumanWay) {
  const OverstretchedCase& row = GetParam();
  std::vector<gltftest::Joint> joints = gltftest::humanoid(gltftest::mixamoNames);
  joints[static_cast<size_t>(row.moved)].offset = joints[static_cast<size_t>(row.moved)].offset + row.offBy;
  std::vector<Model> models;
  std::string error;
  ASSERT_TRUE(importOwnRig(joints, models, error)) << error;
  Model& rig = models.front();
  IkChain chain;
  double distance = 0.0;
  ASSERT_TRUE(twoBoneChainFrom(rig.bone(row.end), chain, distance));
  // Comes between the capture and the step: it receives the captured chain, and the step then
  // bends by what that chain holds.
  bendTheHumanWay(rig, chain);
  IkStep step;
  // Asks for a distance 60 shorter. The result is returned in step and not written to the bones,
  // so the next three lines store it before any position is read.
  ASSERT_TRUE(twoBoneIkStep(chain, distance, -60, step));
  chain.rootBone->orientation = step.root;
  chain.middleBone->orientation = step.middle;
  chain.endBone->orientation = step.end;
  const Vector3 upper = (jointPosition(*chain.middleBone) - jointPosition(*chain.rootBone)).normalized();
  const Vector3 lower = (tipPosition(*chain.middleBone) - jointPosition(*chain.middleBone)).normalized();
  // The part of the lower bone's direction across the upper one, whose length is the sine of the
  // bend. The body's front is -z in the imported model, and a lean above 0.3 needs a bend of more
  // than about 17 degrees, so a chain left nearly straight fails.
  const Vector3 fold = lower - upper * lower.dot(upper);
  EXPECT_GT(fold.dot({0.0, 0.0, -1.0}) * row.towardFront, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Cases, OverstretchedRig, ::testing::ValuesIn(overstretched), caseName<OverstretchedCase>);
