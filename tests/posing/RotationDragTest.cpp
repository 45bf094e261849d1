/*
 * Checks how mouse drags turn the selected bone in the different drag modes, and what a reset
 * changes. The fixture builds a four-bone chain, points the session at it and selects bone 2 with
 * the mouse at (100, 100). Tests then set a mode and send positions through dragRotateBone, which
 * measures from the last stored position and stores the new one, so successive drags in one test
 * add up.
 */
#include "actions/BoneDrag.h"

#include "actions/PoseEdits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "platform/Window.h"
#include "posing/PosingFixture.h"
#include "posing/TwoBoneIk.h"
#include "support/OffscreenGl.h"

namespace {

using tablerows::operator<<;

// A turn that is not about any of the bone's own axes, so a wrong axis or side shows.
const Quaternion tilted = turnDegrees({1.0, 2.0, 3.0}, 40.0);

// Root, a turned child and a grandchild: the child's parent world orientation is not the
// identity, so frames that are mixed up give different results.
class RotationDragTest : public PosingTest {
 protected:
  void SetUp() override {
    PosingTest::SetUp();
    buildModel(model, {{-1, 0.0, turnDegrees({0.0, 1.0, 1.0}, 25.0)},
                       {0, 30.0, turnDegrees({1.0, -1.0, 0.5}, 70.0)},
                       {1, 20.0, tilted},
                       {2, 10.0, turnDegrees({0.0, 0.0, 1.0}, 15.0)}});
    session().interaction.currentModel = &model;
    // select stores the address of a bone, so the model has to be built first.
    select(2);
    session().interaction.lastMouseX = 100;
    session().interaction.lastMouseY = 100;
  }

  void select(int index) {
    session().interaction.selectedBoneIndex = index;
    session().interaction.selectedBone = &model.bone(index);
  }

  // Moves the mouse by dx to the right and dyUp upwards from the last position.
  void dragBy(int dx, int dyUp) {
    // Window y grows downwards, so an upward move is subtracted: 7 up from 100 sends y = 93.
    dragRotateBone(session(), session().interaction.lastMouseX + dx, session().interaction.lastMouseY - dyUp);
  }
};

// One drag and the turn it must give. The axis is in the bone's own frame, and zero degrees means
// the mode ignores that motion.
struct LocalTurnCase {
  const char* name;
  DragMode mode;
  int dx;
  int dyUp;
  Vector3 axis;
  double degrees;
};

class LocalTurn : public RotationDragTest, public ::testing::WithParamInterface<LocalTurnCase> {};

TEST_P(LocalTurn, TurnsAboutTheBonesOwnAxisByOneDegreePerPixel) {
  const LocalTurnCase& c = GetParam();
  session().interaction.dragMode = c.mode;
  std::vector<Quaternion> before;
  for (const Bone& bone : model.bones) before.push_back(bone.orientation);
  dragBy(c.dx, c.dyUp);
  // The turn goes on the right of the old orientation, which makes it a turn about the bone's own
  // axis; on the left it would be about the parent's.
  EXPECT_TRUE(nearQuaternion(model.bone(2).orientation, unit(before[2] * turnDegrees(c.axis, c.degrees)), 1e-15));
  EXPECT_EQ(session().interaction.lastMouseX, 100 + c.dx);
  EXPECT_EQ(session().interaction.lastMouseY, 100 - c.dyUp);
  for (int other : {0, 1, 3}) EXPECT_TRUE(nearQuaternion(model.bone(other).orientation, before[other], 0.0)) << other;
}

// Heading and Roll follow horizontal motion, Pitch vertical. The diagonal cases drag 4 right and 9
// up: Heading must give 4 degrees and Pitch 9, so neither mixes in the other direction.
INSTANTIATE_TEST_SUITE_P(
    DragModes, LocalTurn,
    ::testing::Values(
        LocalTurnCase{"HeadingRight", Heading, 10, 0, yAxis, 10.0},
        LocalTurnCase{"HeadingLeft", Heading, -10, 0, yAxis, -10.0},
        LocalTurnCase{"HeadingUp", Heading, 0, 7, yAxis, 0.0}, LocalTurnCase{"HeadingDown", Heading, 0, -7, yAxis, 0.0},
        LocalTurnCase{"HeadingDiagonal", Heading, 4, 9, yAxis, 4.0}, LocalTurnCase{"PitchUp", Pitch, 0, 5, xAxis, 5.0},
        LocalTurnCase{"PitchDown", Pitch, 0, -5, xAxis, -5.0}, LocalTurnCase{"PitchRight", Pitch, 12, 0, xAxis, 0.0},
        LocalTurnCase{"PitchLeft", Pitch, -12, 0, xAxis, 0.0}, LocalTurnCase{"PitchDiagonal", Pitch, 4, 9, xAxis, 9.0},
        LocalTurnCase{"RollRight", Roll, 10, 0, zAxis, 10.0}, LocalTurnCase{"RollLeft", Roll, -10, 0, zAxis, -10.0},
        LocalTurnCase{"RollUp", Roll, 0, 6, zAxis, 0.0}, LocalTurnCase{"RollDown", Roll, 0, -6, zAxis, 0.0}),
    caseName<LocalTurnCase>);

struct ScreenAxisCase {
  const char* name;
  double yaw;
  double pitch;
  Vector3 modelAxis;  // the axis in the model's frame the bone turns about
};

class ScreenAlignedTurn : public RotationDragTest, public ::testing::WithParamInterface<ScreenAxisCase> {};

// The root has no parent, so its orientation is already in the model's frame and the camera turn
// goes on the left.
TEST_P(ScreenAlignedTurn, RootTurnsOnTheLeftAboutTheCameraAxis) {
  const ScreenAxisCase& c = GetParam();
  session().interaction.dragMode = ScreenAligned;
  session().interaction.cameraYaw = c.yaw;
  session().interaction.cameraPitch = c.pitch;
  select(0);
  for (int dx : {10, -10}) {
    // Read again on each pass, because the second drag starts from the pose the first one left.
    const Quaternion before = model.bone(0).orientation;
    dragBy(dx, 0);
    EXPECT_TRUE(nearQuaternion(model.bone(0).orientation, unit(turnDegrees(c.modelAxis, dx) * before), 1e-14)) << dx;
  }
}

// The bone stores its turn relative to its parent, but the drag acts in the model's frame. With P
// the parent's world orientation and T the turn, the local value has to become inverse(P) * T * P
// * local for the world orientation to become T * world.
TEST_P(ScreenAlignedTurn, ChildTurnsAboutTheSameModelAxisWhateverItsParentsPose) {
  const ScreenAxisCase& c = GetParam();
  session().interaction.dragMode = ScreenAligned;
  session().interaction.cameraYaw = c.yaw;
  session().interaction.cameraPitch = c.pitch;
  const Quaternion worldBefore = model.bone(2).worldOrientation();
  const Quaternion parentWorld = model.bone(1).worldOrientation();
  dragBy(25, 0);
  EXPECT_TRUE(sameRotation(model.bone(2).worldOrientation(), turnDegrees(c.modelAxis, 25.0) * worldBefore));
  EXPECT_TRUE(sameRotation(model.bone(1).worldOrientation(), parentWorld));
}

// Only horizontal motion counts in this mode; the small tolerance allows for rounding when a zero
// turn is applied.
TEST_P(ScreenAlignedTurn, VerticalMotionLeavesTheBoneUnturned) {
  const ScreenAxisCase& c = GetParam();
  session().interaction.dragMode = ScreenAligned;
  session().interaction.cameraYaw = c.yaw;
  session().interaction.cameraPitch = c.pitch;
  const Quaternion before = model.bone(2).orientation;
  dragBy(0, 30);
  EXPECT_TRUE(nearQuaternion(model.bone(2).orientation, before, 1e-15));
}

INSTANTIATE_TEST_SUITE_P(CameraAngles, ScreenAlignedTurn,
                         ::testing::Values(ScreenAxisCase{"Front", 0.0, 0.0, {0.0, 1.0, 0.0}},
                                           ScreenAxisCase{"Yaw90", 90.0, 0.0, {-1.0, 0.0, 0.0}},
                                           ScreenAxisCase{"Pitch90", 0.0, 90.0, {0.0, 0.0, -1.0}},
                                           ScreenAxisCase{"Yaw180", 180.0, 0.0, {0.0, -1.0, 0.0}},
                                           ScreenAxisCase{"Yaw90Pitch90", 90.0, 90.0, {0.0, 0.0, -1.0}}),
                         caseName<ScreenAxisCase>);

// Positions are not clamped to the window: -125 and then +425 pixels make 300 degrees in all. The
// vertical motion plays no part in Heading.
TEST_F(RotationDragTest, DragOutsideTheWindowAndBackTurnsByTheFullDistance) {
  session().interaction.dragMode = Heading;
  const Quaternion before = model.bone(2).orientation;
  dragRotateBone(session(), -25, 100);  // 125 pixels left, past the window's edge
  EXPECT_EQ(session().interaction.lastMouseX, -25);
  dragRotateBone(session(), 400, -40);  // 425 pixels right, above the window
  EXPECT_EQ(session().interaction.lastMouseX, 400);
  EXPECT_EQ(session().interaction.lastMouseY, -40);
  EXPECT_TRUE(sameRotation(model.bone(2).orientation, before * turnDegrees(yAxis, 300.0)));
}

// Five drags of 13 right and 4 down end at (165, 120). Keeping the position current means a bone
// selected later does not jump by motion made without one.
TEST_F(RotationDragTest, WithNoSelectedBoneOnlyTheMousePositionMoves) {
  session().interaction.selectedBone = nullptr;
  const Model& m = model;
  std::vector<Quaternion> before;
  for (const Bone& bone : m.bones) before.push_back(bone.orientation);
  for (DragMode mode : {Heading, Pitch, Roll, ScreenAligned, TwoBoneIK}) {
    session().interaction.dragMode = mode;
    dragBy(13, -4);
  }
  EXPECT_EQ(session().interaction.lastMouseX, 100 + 5 * 13);
  EXPECT_EQ(session().interaction.lastMouseY, 100 + 5 * 4);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(nearQuaternion(m.bones[i].orientation, before[i], 0.0));
}

TEST_F(RotationDragTest, ExtremeMouseCoordinatesGiveFiniteTurns) {
  session().interaction.dragMode = Heading;
  // The distance, 4294967295 pixels, does not fit in a 32-bit int, so the subtraction has to be
  // done in a wider type for the turn to come out right.
  session().interaction.lastMouseX = std::numeric_limits<int>::min();
  dragRotateBone(session(), std::numeric_limits<int>::max(), 0);
  EXPECT_TRUE(finiteUnit(model.bone(2).orientation));
  EXPECT_EQ(session().interaction.lastMouseX, std::numeric_limits<int>::max());
}

struct BadOrientationCase {
  const char* name;
  Quaternion orientation;
  Quaternion rotation;  // the rotation it stands for; identity when it has none
};

class BadOrientation : public RotationDragTest, public ::testing::WithParamInterface<BadOrientationCase> {};

// A pose file may give a bone any finite quaternion; turning it must still give a unit
// orientation: the same turn of the rotation it stands for.
TEST_P(BadOrientation, EveryModeTurnsItIntoAFiniteUnitOrientation) {
  const BadOrientationCase& c = GetParam();
  struct ModeTurn {
    DragMode mode;
    Vector3 axis;
    double degrees;
  };
  for (const ModeTurn& turn :
       {ModeTurn{Heading, yAxis, 15.0}, ModeTurn{Pitch, xAxis, -8.0}, ModeTurn{Roll, zAxis, 15.0}}) {
    session().interaction.dragMode = turn.mode;
    // Put back before each mode, since the previous drag has already replaced it with a unit
    // orientation.
    model.bone(2).orientation = c.orientation;
    dragBy(15, -8);
    EXPECT_TRUE(finiteUnit(model.bone(2).orientation)) << dragModeNames[turn.mode];
    EXPECT_TRUE(sameRotation(model.bone(2).orientation, c.rotation * turnDegrees(turn.axis, turn.degrees)))
        << dragModeNames[turn.mode];
  }
  // Only finiteness and unit length are checked here, as the resulting turn also depends on the
  // camera and the parents.
  session().interaction.dragMode = ScreenAligned;
  model.bone(2).orientation = c.orientation;
  dragBy(15, -8);
  EXPECT_TRUE(finiteUnit(model.bone(2).orientation));
}

// Huge and Tiny cannot be normalised by summing squares: 1e300 squared overflows to infinity and
// 4e-310 squared underflows to zero. At 1.7e308 even adding two components overflows. The expected
// values keep the same ratios in small numbers, so Tiny stands for (0, 0.8, 0, -0.6). Zero, NaN
// and infinite values count as identity.
INSTANTIATE_TEST_SUITE_P(
    PoseFileValues, BadOrientation,
    ::testing::Values(
        BadOrientationCase{"Zero", {0.0, 0.0, 0.0, 0.0}, identity},
        BadOrientationCase{"Huge", {1e300, -2e300, 3e300, 1e300}, unit({1.0, -2.0, 3.0, 1.0})},
        BadOrientationCase{"AtTheTopOfTheRange", {1.7e308, 1.7e308, 0.0, 1.7e308}, unit({1.0, 1.0, 0.0, 1.0})},
        BadOrientationCase{"Tiny", {0.0, 4e-310, 0.0, -3e-310}, unit({0.0, 4.0, 0.0, -3.0})},
        BadOrientationCase{"Scaled", {0.0, 0.0, 6.0, 8.0}, unit({0.0, 0.0, 6.0, 8.0})},
        BadOrientationCase{"NotANumber", {std::nan(""), 0.0, 0.0, 1.0}, identity},
        BadOrientationCase{"Infinite", {std::numeric_limits<double>::infinity(), 0.0, 0.0, 1.0}, identity}),
    caseName<BadOrientationCase>);

TEST_F(RotationDragTest, ScreenAlignedTurnStaysFiniteUnderAncestorsOfAnyNorm) {
  session().interaction.dragMode = ScreenAligned;
  session().interaction.cameraYaw = 33.0;
  session().interaction.cameraPitch = -12.0;
  // The parent's world orientation is a product over the ancestors. Here the squares of one
  // overflow and its child is all zero, so the product has no usable norm unless each factor is
  // brought to a unit one.
  model.bone(0).orientation = {1e200, 0.0, 1e200, 1e200};
  model.bone(1).orientation = {0.0, 0.0, 0.0, 0.0};
  select(2);
  dragBy(20, 3);
  EXPECT_TRUE(finiteUnit(model.bone(2).orientation));
  select(3);
  // Now the direct parent is one whose squares, such as 9e-400, underflow to zero.
  model.bone(2).orientation = {0.0, 3e-200, 0.0, 4e-200};
  dragBy(-20, 3);
  EXPECT_TRUE(finiteUnit(model.bone(3).orientation));
}

TEST_F(RotationDragTest, ResetTurnsOnlyTheSelectedBoneBack) {
  select(1);
  const Quaternion root = model.bone(0).orientation;
  const Quaternion child = model.bone(2).orientation;
  const Quaternion grandchild = model.bone(3).orientation;
  resetBoneOrientation(session());
  // This model has no stored rest, so the reset goes to identity.
  EXPECT_TRUE(nearQuaternion(model.bone(1).orientation, identity, 0.0));
  EXPECT_TRUE(nearQuaternion(model.bone(0).orientation, root, 0.0));
  EXPECT_TRUE(nearQuaternion(model.bone(2).orientation, child, 0.0));
  EXPECT_TRUE(nearQuaternion(model.bone(3).orientation, grandchild, 0.0));
  // The children move with it: their world orientation now skips the reset turn.
  EXPECT_TRUE(sameRotation(model.bone(3).worldOrientation(), root * child * grandchild));
  EXPECT_EQ(session().interaction.selectedBone, &model.bone(1));
}

TEST_F(RotationDragTest, ResetSaysSoInTheWindowTitle) {
  session().window = &offscreenGl();
  platform::setTitle(*session().window, "GLIlvan");
  resetBoneEdit(session());
  EXPECT_EQ(platform::title(*session().window), boneResetTitle);
  EXPECT_STREQ(boneResetTitle, "Bone orientation reset.");
}

TEST_F(RotationDragTest, ResetWithNoBoneSelectedChangesNothing) {
  session().window = &offscreenGl();
  platform::setTitle(*session().window, "GLIlvan");
  // Without a bone the reset must not announce itself, so the title set above stays.
  session().interaction.selectedBone = nullptr;
  resetBoneEdit(session());
  EXPECT_EQ(platform::title(*session().window), "GLIlvan");
}

// Bone 3 is the end of the two-bone chain. The reset writes the bone but not the chain's saved end
// orientation, so the next IK step overrides the reset and the bone returns to endPose exactly.
TEST_F(RotationDragTest, ResetKeepsTheModeAndTheChainAndTheNextStepRestoresTheChain) {
  select(3);
  startTwoBoneIk(session());
  ASSERT_EQ(session().interaction.dragMode, TwoBoneIK);
  dragBy(0, -4);
  const Quaternion endPose = model.bone(3).orientation;
  const IkChain chain = session().ikChain;
  resetBoneOrientation(session());
  EXPECT_TRUE(nearQuaternion(model.bone(3).orientation, identity, 0.0));
  EXPECT_EQ(session().interaction.dragMode, TwoBoneIK);
  EXPECT_EQ(session().ikChain.endBone, chain.endBone);
  EXPECT_TRUE(nearQuaternion(session().ikChain.savedEndOrientation, chain.savedEndOrientation, 0.0));
  dragBy(9, 0);
  EXPECT_TRUE(nearQuaternion(model.bone(3).orientation, endPose, 0.0));
}

}  // namespace
