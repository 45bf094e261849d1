/*
 * Feeds characters, keys, button presses and mouse moves to the input handlers and checks what
 * they do to the fixture's session. The selected bone is held both as an index and as a pointer,
 * so tests that choose a bone set the two together. Where an input must do nothing, the text from
 * snapshot() is compared before and after. Mouse tests first call handleButtonDown, which records
 * the button and the position; each handleMouseMove then applies the distance from the last
 * recorded position, and handleButtonUp ends the drag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "actions/Selection.h"
#include "app/InputControls.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "platform/Window.h"

namespace {

using InputControlsTest = ShellTest;

// The result must lie from 0 to n - 1 also for negative input, where C++'s % keeps the sign: -1 %
// 32 is -1, but 31 is wanted. Adding n to each negative remainder is not enough alone, since -32
// must give 0 and not 32. For -7 and 3 the remainder is -1, and -1 + 3 gives 2. With n of 1 the
// answer is 0 throughout, the case of a single model.
TEST(WrapIndex, BringsEveryRemainderIntoRange) {
  struct Case {
    int a, n, expected;
  };
  const Case cases[] = {{-1, 32, 31}, {32, 32, 0}, {0, 32, 0}, {31, 32, 31}, {-32, 32, 0}, {-33, 32, 31},
                        {65, 32, 1},  {0, 1, 0},   {-1, 1, 0}, {7, 1, 0},    {-7, 3, 2}};
  for (const Case& c : cases) EXPECT_EQ(wrapIndex(c.a, c.n), c.expected) << c.a << " mod " << c.n;
}

TEST_F(InputControlsTest, SpaceCyclesTheRotationModesAndNeverSelectsIk) {
  // Indexed by the mode before the key, so the entries must keep the order of the enumeration. The
  // last one is for TwoBoneIK, which Space leaves for Pitch, the same mode that follows Heading.
  const DragMode after[] = {Pitch, Roll, ScreenAligned, Heading, Pitch};
  for (int mode = Heading; mode <= TwoBoneIK; ++mode) {
    session().interaction.dragMode = static_cast<DragMode>(mode);
    handleChar(session(), ' ');
    EXPECT_EQ(session().interaction.dragMode, after[mode]) << "from " << dragModeNames[mode];
  }
}

// The walk starts at bone 0: [ wraps to the last bone, ] wraps back to 0, and two more ] reach
// bone 2. Index and pointer are compared at each of the first two stops because they must move
// together; otherwise code that reads one would act on a different bone from code that reads the
// other.
TEST_F(InputControlsTest, BracketsStepThroughTheBonesAndWrap) {
  handleChar(session(), '[');
  EXPECT_EQ(session().interaction.selectedBoneIndex, fixtureBoneCount - 1);
  EXPECT_EQ(session().interaction.selectedBone, &model().bone(fixtureBoneCount - 1));
  handleChar(session(), ']');
  EXPECT_EQ(session().interaction.selectedBoneIndex, 0);
  EXPECT_EQ(session().interaction.selectedBone, &model().bone(0));
  handleChar(session(), ']');
  handleChar(session(), ']');
  EXPECT_EQ(session().interaction.selectedBoneIndex, 2);
  EXPECT_EQ(session().interaction.selectedBone->name, "torso");
}

// A rotation mode outlives the change of bone, while TwoBoneIK falls back to Heading. The bone is
// not put back between key presses, so it wanders through the model, which does not matter to the
// mode.
TEST_F(InputControlsTest, SelectingABoneLeavesOnlyTheIkMode) {
  for (char key : {'[', ']'}) {
    for (int mode = Heading; mode <= TwoBoneIK; ++mode) {
      session().interaction.dragMode = static_cast<DragMode>(mode);
      handleChar(session(), key);
      EXPECT_EQ(session().interaction.dragMode, mode == TwoBoneIK ? Heading : mode)
          << key << " in " << dragModeNames[mode];
    }
  }
}

TEST_F(InputControlsTest, BracesSelectTheNeighbouringModelItsRootAndHeading) {
  // Comes before the bone pointer is taken, since a pointer into the earlier models need not stay
  // valid.
  makeModels(3);
  session().interaction.selectedBoneIndex = 5;
  session().interaction.selectedBone = &model().bone(5);
  // Bone 5 and Roll differ from the expected bone 0 and Heading, so the checks below prove a reset
  // and not just an untouched start.
  session().interaction.dragMode = Roll;
  // From model 0 this wraps to 2, the last of three; the two } that follow wrap to 0 and then step
  // to 1.
  handleChar(session(), '{');
  EXPECT_EQ(session().interaction.currentModelIndex, 2);
  EXPECT_EQ(session().interaction.currentModel, &session().models[2]);
  EXPECT_EQ(session().interaction.selectedBoneIndex, 0);
  EXPECT_EQ(session().interaction.selectedBone, &session().models[2].bone(0));
  EXPECT_EQ(session().interaction.dragMode, Heading);
  handleChar(session(), '}');
  EXPECT_EQ(session().interaction.currentModel, &session().models[0]);
  handleChar(session(), '}');
  EXPECT_EQ(session().interaction.currentModel, &session().models[1]);
  EXPECT_EQ(session().interaction.selectedBone, &session().models[1].bone(0));
}

// The neighbour of a single model is the model itself, as both -1 and 1 wrap to 0 when the count
// is 1. The key still counts as a choice of model, so bone and mode are reset.
TEST_F(InputControlsTest, BracesWithOneModelKeepItButResetTheSelection) {
  for (char key : {'{', '}'}) {
    // Set again for each key, because the reset made by the first would let the second pass
    // without doing anything.
    session().interaction.selectedBoneIndex = 3;
    session().interaction.selectedBone = &model().bone(3);
    session().interaction.dragMode = TwoBoneIK;
    handleChar(session(), key);
    EXPECT_EQ(session().interaction.currentModel, &model());
    EXPECT_EQ(session().interaction.selectedBoneIndex, 0);
    EXPECT_EQ(session().interaction.selectedBone, &model().bone(0));
    EXPECT_EQ(session().interaction.dragMode, Heading);
  }
}

TEST_F(InputControlsTest, EachToggleFlipsItsOwnFieldOnly) {
  struct Case {
    char key;
    // A pointer to member lets the one loop read and clear whichever field the row names.
    bool InteractionState::*field;
  };
  const Case cases[] = {{'a', &InteractionState::supersampling},
                        {'c', &InteractionState::clipPlaneMode},
                        {'s', &InteractionState::softShadows},
                        {'t', &InteractionState::moveModelMode},
                        {'w', &InteractionState::wireframe}};
  for (const Case& c : cases) {
    const std::string before = snapshot();
    handleChar(session(), c.key);
    EXPECT_TRUE(session().interaction.*c.field) << c.key;
    // Undoes the toggle by hand, so that the two snapshots can differ only by something else the
    // key changed. This relies on the fields being false at the start.
    session().interaction.*c.field = false;
    EXPECT_EQ(snapshot(), before) << c.key << " changed more than its toggle";
    // Two more presses, starting from false, must end at false; a key that merely set the field
    // would leave it true.
    handleChar(session(), c.key);
    handleChar(session(), c.key);
    EXPECT_FALSE(session().interaction.*c.field) << c.key << " twice";
  }
}

TEST_F(InputControlsTest, UpperCaseAndUnboundCharactersChangeNothing) {
  // Bone 3 can start the two-bone chain, so an 'I' taken for 'i' would show up in the snapshot.
  // With bone 0 selected it would change nothing and the mistake would stay hidden.
  session().interaction.selectedBoneIndex = 3;
  session().interaction.selectedBone = &model().bone(3);
  for (const char character : std::string("ACISTWxb()<>0\t\r\x7f")) {
    const std::string before = snapshot();
    handleChar(session(), character);
    EXPECT_EQ(snapshot(), before) << "character " << character;
  }
}

TEST_F(InputControlsTest, IStartsTheChainOnlyForABoneWithAGrandparent) {
  // The chain needs the bone, its parent and its grandparent: bone 0 has no parent and bone 1 no
  // grandparent. The refused key must leave the whole state alone, the drag mode included.
  for (int bone : {0, 1}) {
    session().interaction.selectedBoneIndex = bone;
    session().interaction.selectedBone = &model().bone(bone);
    const std::string before = snapshot();
    handleChar(session(), 'i');
    EXPECT_EQ(snapshot(), before) << "bone " << bone;
  }
  session().interaction.selectedBoneIndex = 3;
  session().interaction.selectedBone = &model().bone(3);
  handleChar(session(), 'i');
  EXPECT_EQ(session().interaction.dragMode, TwoBoneIK);
}

// Backspace is handled as a key, not as a character: handleChar ignores the characters in the test
// above, while this goes through handleKeyDown.
TEST_F(InputControlsTest, BackspaceResetsTheSelectedBoneOnly) {
  session().interaction.selectedBoneIndex = 3;
  session().interaction.selectedBone = &model().bone(3);
  // A copy taken before the key, so a reset that also reached bone 2 would show as a difference.
  const Quaternion torso = model().bone(2).orientation;
  handleKeyDown(session(), platform::keyBackspace);
  // The reset puts the bone at the identity rotation, whose w is 1 and whose other parts are 0.
  EXPECT_EQ(model().bone(3).orientation.w, 1.0);
  EXPECT_EQ(model().bone(3).orientation.x, 0.0);
  EXPECT_EQ(model().bone(2).orientation.x, torso.x);
  EXPECT_EQ(model().bone(2).orientation.w, torso.w);
}

TEST_F(InputControlsTest, OtherKeysChangeNothingAndShowNoBox) {
  // Letters appear here as key codes. If 'A' or 'I' acted on key down as well as through
  // handleChar, one press could act twice. The int{} around them gives the braced list a single
  // element type, which the loop needs.
  for (int key : {platform::keyF1, platform::keyF1 + 3, platform::keyReturn, platform::keyEscape, platform::keySpace,
                  int{'A'}, int{'I'}, 0}) {
    const std::string before = snapshot();
    handleKeyDown(session(), key);
    EXPECT_EQ(snapshot(), before) << "key " << key;
  }
  EXPECT_TRUE(boxes().empty());
}

// The fields a mouse move may change.
struct DragFields {
  double cameraYaw, cameraPitch, cameraDistance;
  Vector3 clipPlanePosition;
  double clipPlaneAngleX, clipPlaneAngleZ;
  Vector3 modelPosition;
  Quaternion boneOrientation;
  int lastMouseX, lastMouseY;
};

// Returns copies, read through the current model and the selected bone, so the result stays as it
// was when a later move changes the session. The values are assigned by position and must keep the
// order of the members of DragFields; many share a type, so a swap would compile.
DragFields currentDragFields() {
  return {session().interaction.cameraYaw,
          session().interaction.cameraPitch,
          session().interaction.cameraDistance,
          session().interaction.clipPlanePosition,
          session().interaction.clipPlaneAngleX,
          session().interaction.clipPlaneAngleZ,
          session().interaction.currentModel->position,
          session().interaction.selectedBone->orientation,
          session().interaction.lastMouseX,
          session().interaction.lastMouseY};
}

void expectSameFields(const DragFields& actual, const DragFields& expected, const std::string& row) {
  EXPECT_EQ(actual.cameraYaw, expected.cameraYaw) << row;
  EXPECT_EQ(actual.cameraPitch, expected.cameraPitch) << row;
  EXPECT_EQ(actual.cameraDistance, expected.cameraDistance) << row;
  EXPECT_EQ(actual.clipPlanePosition.x, expected.clipPlanePosition.x) << row;
  EXPECT_EQ(actual.clipPlanePosition.y, expected.clipPlanePosition.y) << row;
  EXPECT_EQ(actual.clipPlanePosition.z, expected.clipPlanePosition.z) << row;
  EXPECT_EQ(actual.clipPlaneAngleX, expected.clipPlaneAngleX) << row;
  EXPECT_EQ(actual.clipPlaneAngleZ, expected.clipPlaneAngleZ) << row;
  EXPECT_EQ(actual.modelPosition.x, expected.modelPosition.x) << row;
  EXPECT_EQ(actual.modelPosition.y, expected.modelPosition.y) << row;
  EXPECT_EQ(actual.modelPosition.z, expected.modelPosition.z) << row;
  // The turn goes through trigonometry and a normalization, where the last bits may differ, hence
  // a tolerance. The fields above are compared exactly because the rows repeat the handler's own
  // arithmetic.
  EXPECT_NEAR(actual.boneOrientation.x, expected.boneOrientation.x, 1e-15) << row;
  EXPECT_NEAR(actual.boneOrientation.y, expected.boneOrientation.y, 1e-15) << row;
  EXPECT_NEAR(actual.boneOrientation.z, expected.boneOrientation.z, 1e-15) << row;
  EXPECT_NEAR(actual.boneOrientation.w, expected.boneOrientation.w, 1e-15) << row;
  EXPECT_EQ(actual.lastMouseX, expected.lastMouseX) << row;
  EXPECT_EQ(actual.lastMouseY, expected.lastMouseY) << row;
}

// The two distances differ, so a handler that mixes up the axes gives wrong numbers: yaw should
// grow by 7 times 0.3, not 10 times.
constexpr int startX = 100, startY = 200;
constexpr int dx = 7, dy = 10;

// The single-precision products the drag adds, widened as the handler widens them.
double product(int pixels, float factor) { return static_cast<double>(static_cast<float>(pixels) * factor); }

TEST_F(InputControlsTest, EveryRowOfTheMouseTableActsOnlyWhenItIsTheFirstMatch) {
  // The three flags are the left button, the right button and Shift, in this order.
  constexpr platform::KeyStates none{false, false, false};
  constexpr platform::KeyStates left{true, false, false};
  constexpr platform::KeyStates right{false, true, false};
  constexpr platform::KeyStates both{true, true, false};
  constexpr platform::KeyStates leftShift{true, false, true};
  constexpr platform::KeyStates shiftOnly{false, false, true};
  struct Row {
    const char* name;
    bool startedWithRight;
    bool clipPlaneMode;
    bool moveModelMode;
    platform::KeyStates keys;
    // Turns the fields read before the move into those expected after it. What it leaves alone
    // must stay unchanged, so an empty effect means that the move does nothing but record the
    // position.
    std::function<void(DragFields&)> effect;
  };
  // The rows follow the order in which the cases are tried: a drag begun with the right button
  // comes first, then clip plane mode, then the left button being up, then move model mode, and
  // last the bone. Several rows fit two cases at once to prove that order. With the clip plane and
  // move model toggles both on, for example, the plane moves and the model stays.
  const Row rows[] = {
      {"right drag, left down: distance", true, false, false, both,
       [](DragFields& f) { f.cameraDistance += product(dy, 0.3f); }},
      {"right drag: yaw and pitch", true, false, false, right,
       [](DragFields& f) {
         f.cameraYaw += product(dx, 0.3f);
         f.cameraPitch += product(dy, 0.1f);
       }},
      {"right drag wins over the toggles", true, true, true, right,
       [](DragFields& f) {
         f.cameraYaw += product(dx, 0.3f);
         f.cameraPitch += product(dy, 0.1f);
       }},
      {"clip plane, Shift: angles", false, true, false, leftShift,
       [](DragFields& f) {
         // Opposite signs and different factors: for 10 pixels down and 7 to the right, the X
         // angle falls by about 0.1 and the Z angle grows by about 0.21.
         f.clipPlaneAngleX -= product(dy, 0.01f);
         f.clipPlaneAngleZ += product(dx, 0.03f);
       }},
      {"clip plane, Shift without buttons: angles", false, true, false, shiftOnly,
       [](DragFields& f) {
         f.clipPlaneAngleX -= product(dy, 0.01f);
         f.clipPlaneAngleZ += product(dx, 0.03f);
       }},
      {"clip plane, both buttons: depth", false, true, false, both, [](DragFields& f) { f.clipPlanePosition.z -= dy; }},
      {"clip plane, left: x and y", false, true, false, left,
       [](DragFields& f) {
         // Positions move by whole pixels with no factor, unlike the camera and the angles.
         f.clipPlanePosition.x += dx;
         f.clipPlanePosition.y += dy;
       }},
      {"clip plane wins over move model", false, true, true, left,
       [](DragFields& f) {
         f.clipPlanePosition.x += dx;
         f.clipPlanePosition.y += dy;
       }},
      {"clip plane, no left button: nothing", false, true, false, right, [](DragFields&) {}},
      {"left button up: nothing", false, false, false, none, [](DragFields&) {}},
      {"left button up in move model: nothing", false, false, true, right, [](DragFields&) {}},
      {"move model, right down too: depth", false, false, true, both, [](DragFields& f) { f.modelPosition.z -= dy; }},
      {"move model: x and y", false, false, true, left,
       [](DragFields& f) {
         f.modelPosition.x += dx;
         f.modelPosition.y += dy;
       }},
      {"both buttons, no toggle: nothing", false, false, false, both, [](DragFields&) {}},
      {"left drag: the bone turns", false, false, false, left,
       [](DragFields& f) {
         // One pixel sideways is one degree, converted to radians, so this turns the bone by 7
         // degrees about Y. The 10 pixels down have no effect on it.
         f.boneOrientation.rotateY(dx * std::numbers::pi / 180.0);
         f.boneOrientation.normalize();
       }},
  };
  for (const Row& row : rows) {
    // Called by hand so that each row starts from a fresh session and one row's movement does not
    // add to the next. The bone pointer and the position are therefore set again below.
    SetUp();
    session().interaction.selectedBoneIndex = 3;
    session().interaction.selectedBone = &model().bone(3);
    session().interaction.clipPlaneMode = row.clipPlaneMode;
    session().interaction.moveModelMode = row.moveModelMode;
    // Nonzero, so a handler that sets the position instead of adding to it is caught. The halves
    // are exact in binary, as are their sums with whole pixels, so exact comparison holds.
    model().position = {1.5, -2.5, 3.5};
    handleButtonDown(session(), row.startedWithRight, startX, startY);
    // Read after the button press, so it already holds what the press recorded.
    DragFields expected = currentDragFields();
    row.effect(expected);
    // Expected in all rows, also those where nothing moves: otherwise the distance covered while a
    // mode did nothing would be applied in one jump by a later move.
    expected.lastMouseX = startX + dx;
    expected.lastMouseY = startY + dy;
    handleMouseMove(session(), startX + dx, startY + dy, row.keys);
    expectSameFields(currentDragFields(), expected, row.name);
    TearDown();
  }
}

TEST_F(InputControlsTest, FactorsAreSinglePrecision) {
  handleButtonDown(session(), true, 0, 0);
  handleMouseMove(session(), 0, 3, {false, true, false});
  EXPECT_EQ(session().interaction.cameraPitch, static_cast<double>(3.0f * 0.1f));
  // Proves that the single and the double precision product differ for these numbers; without
  // that, the equality above could not tell which one the handler uses.
  EXPECT_NE(session().interaction.cameraPitch, 3 * 0.1);
  EXPECT_EQ(session().interaction.cameraYaw, 0.0);
  // Another 3 pixels down, from 3 to 6, now with the left button held too. The distance changes
  // from its start of 500 by about 0.9, and the pitch keeps its earlier value.
  handleMouseMove(session(), 0, 6, {true, true, false});
  EXPECT_EQ(session().interaction.cameraDistance, 500.0 + static_cast<double>(3.0f * 0.3f));
  EXPECT_NE(session().interaction.cameraDistance, 500.0 + 3 * 0.3);
  EXPECT_EQ(session().interaction.cameraPitch, static_cast<double>(3.0f * 0.1f));
}

// The first move of 100 pixels turns the Z angle by about 3. The second, to the same point, adds
// nothing. For the third, Shift is released in the middle of the drag, and the plane moves by -10
// and -5, the distance from (110, 10) to (100, 5). The last position is shared by all modes, so
// switching between them causes no jump.
TEST_F(InputControlsTest, EachMoveAppliesOnlyTheDifferenceToThePreviousOne) {
  session().interaction.clipPlaneMode = true;
  handleButtonDown(session(), false, 10, 10);
  handleMouseMove(session(), 110, 10, {true, false, true});
  EXPECT_DOUBLE_EQ(session().interaction.clipPlaneAngleZ, product(100, 0.03f));
  EXPECT_EQ(session().interaction.clipPlanePosition.x, 0.0);
  EXPECT_EQ(session().interaction.clipPlanePosition.z, -400.0);
  handleMouseMove(session(), 110, 10, {true, false, true});
  EXPECT_DOUBLE_EQ(session().interaction.clipPlaneAngleZ, product(100, 0.03f));
  handleMouseMove(session(), 100, 5, {true, false, false});
  EXPECT_EQ(session().interaction.clipPlanePosition.x, -10.0);
  EXPECT_EQ(session().interaction.clipPlanePosition.y, -5.0);
}

TEST_F(InputControlsTest, ABoneDragOutsideTheWindowTurnsByTheFullDistance) {
  session().interaction.selectedBoneIndex = 3;
  session().interaction.selectedBone = &model().bone(3);
  // Copied before the drag and then turned in the same two steps as the bone: 10 to -20 gives -30
  // degrees, and -20 to 15 gives 35. The vertical movement is left out, since it does not turn the
  // bone.
  Quaternion expected = model().bone(3).orientation;
  handleButtonDown(session(), false, 10, 10);
  handleMouseMove(session(), -20, 10, {true, false, false});
  handleMouseMove(session(), 15, -40, {true, false, false});
  expected.rotateY(-30 * std::numbers::pi / 180.0);
  expected.normalize();
  expected.rotateY(35 * std::numbers::pi / 180.0);
  expected.normalize();
  const Quaternion& actual = model().bone(3).orientation;
  EXPECT_NEAR(actual.x, expected.x, 1e-15);
  EXPECT_NEAR(actual.y, expected.y, 1e-15);
  EXPECT_NEAR(actual.w, expected.w, 1e-15);
  EXPECT_EQ(session().interaction.lastMouseX, 15);
  // A point above the window is recorded as it is, not limited to 0, so the next move measures
  // from the true position.
  EXPECT_EQ(session().interaction.lastMouseY, -40);
}

// A press during a drag is ignored, so the first button keeps deciding what the drag does, and the
// last position stays at the first press until a move comes.
TEST_F(InputControlsTest, ASecondButtonNeitherRestartsNorMovesTheDrag) {
  handleButtonDown(session(), false, 10, 20);
  handleButtonDown(session(), true, 50, 60);
  EXPECT_TRUE(session().interaction.dragging);
  EXPECT_FALSE(session().interaction.dragStartedWithRight);
  EXPECT_EQ(session().interaction.lastMouseX, 10);
  EXPECT_EQ(session().interaction.lastMouseY, 20);
  // Releasing the second button ends the drag all the same.
  handleButtonUp(session(), true, 50, 60);
  EXPECT_FALSE(session().interaction.dragging);
  // With no drag running, a press is accepted again and records its own button and position.
  handleButtonDown(session(), true, 5, 6);
  EXPECT_TRUE(session().interaction.dragStartedWithRight);
  EXPECT_EQ(session().interaction.lastMouseX, 5);
  EXPECT_EQ(session().interaction.lastMouseY, 6);
}

TEST_F(InputControlsTest, MovesAndReleasesWithoutADragChangeNothing) {
  session().interaction.selectedBoneIndex = 3;
  session().interaction.selectedBone = &model().bone(3);
  const std::string before = snapshot();
  // A release with no press before it must be harmless, as must the moves below: a held button
  // alone does not start a drag.
  handleButtonUp(session(), false, 0, 0);
  for (const platform::KeyStates keys :
       {platform::KeyStates{true, false, false}, platform::KeyStates{false, true, false},
        platform::KeyStates{true, true, true}}) {
    handleMouseMove(session(), 300, -40, keys);
  }
  EXPECT_EQ(snapshot(), before);
  handleButtonDown(session(), false, 1, 2);
  handleButtonUp(session(), false, 1, 2);
  handleMouseMove(session(), 400, 400, {true, false, false});
  // The move after the release is not even recorded, so the position is still that of the press.
  // Had it counted, the bone would have turned by 399 degrees.
  EXPECT_EQ(session().interaction.lastMouseX, 1);
  EXPECT_EQ(session().interaction.lastMouseY, 2);
  EXPECT_EQ(session().interaction.selectedBone->orientation.y, 0.0);
}

}  // namespace
