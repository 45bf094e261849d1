/*
 * Checks the conversion between quaternions and heading, pitch and roll in degrees. A table of
 * angles is turned into quaternions and read back, real drags on a bone show that the angles mean
 * what the mouse does, and degenerate quaternions must still read as finite angles. The last test
 * sets a bone from its own angles. The tests that use a bone share the session's interaction
 * state, so they reset it before and after.
 */
#include "posing/EulerAngles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "state/InteractionState.h"
#include "posing/PosingFixture.h"
#include "actions/BoneDrag.h"
#include "support/TestSession.h"

namespace {

using tablerows::operator<<;

struct AnglesCase {
  const char* name;
  EulerAngles angles;
  // True where pitch is exactly 90 degrees up or down, which selects the expectations: heading and
  // roll can't be recovered separately there.
  bool gimbalLock;
};

class AnglesRoundTrip : public ::testing::TestWithParam<AnglesCase> {};

TEST_P(AnglesRoundTrip, TheAnglesReadBackGiveTheSameOrientation) {
  const AnglesCase& c = GetParam();
  const Quaternion q = quaternionFromAngles(c.angles);
  ASSERT_TRUE(finiteUnit(q));
  const EulerAngles shown = anglesFromQuaternion(q);
  ASSERT_TRUE(std::isfinite(shown.heading) && std::isfinite(shown.pitch) && std::isfinite(shown.roll));
  EXPECT_TRUE(sameRotation(quaternionFromAngles(shown), q, 1e-9));
  EXPECT_LE(std::fabs(shown.pitch), 90.0);
  EXPECT_LE(std::fabs(shown.heading), 180.0);
  EXPECT_LE(std::fabs(shown.roll), 180.0);
  // Pitch gets a looser tolerance in this branch: the sine is flat near 90 degrees, so a rounding
  // error of 1e-16 in it can shift the angle by about 1e-6 degrees.
  if (c.gimbalLock) {
    // Heading and roll turn about one axis there: all of it is shown as heading.
    EXPECT_NEAR(shown.pitch, c.angles.pitch, 1e-6);
    EXPECT_EQ(shown.roll, 0.0);
  } else {
    // The sign counts at the end of the range: a heading of 180 must come back as 180, not as the
    // equal turn of -180.
    EXPECT_NEAR(shown.heading, c.angles.heading, 1e-9);
    EXPECT_NEAR(shown.pitch, c.angles.pitch, 1e-9);
    EXPECT_NEAR(shown.roll, c.angles.roll, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(EulerAngles, AnglesRoundTrip,
                         ::testing::Values(AnglesCase{"identity", {0.0, 0.0, 0.0}, false},
                                           AnglesCase{"heading_only", {30.0, 0.0, 0.0}, false},
                                           AnglesCase{"pitch_only", {0.0, -45.0, 0.0}, false},
                                           AnglesCase{"roll_only", {0.0, 0.0, 120.0}, false},
                                           AnglesCase{"all_three", {-150.0, 35.0, 70.0}, false},
                                           AnglesCase{"half_turn_heading", {180.0, 10.0, -20.0}, false},
                                           AnglesCase{"near_pitch_up", {40.0, 89.99, -25.0}, false},
                                           AnglesCase{"pitch_up", {40.0, 90.0, -25.0}, true},
                                           AnglesCase{"pitch_down", {-70.0, -90.0, 110.0}, true},
                                           AnglesCase{"pitch_up_no_heading", {0.0, 90.0, 0.0}, true}),
                         caseName<AnglesCase>);

TEST(EulerAngles, TheAnglesAreTheTurnsOfTheHeadingPitchAndRollDrags) {
  // 30 pixels across in heading, 20 up in pitch, 10 across in roll, one degree a pixel.
  Model model;
  buildModel(model, {{-1, 0.0, identity}});
  session().interaction = InteractionState{};
  session().interaction.currentModel = &model;
  session().interaction.selectedBone = &model.bone(0);
  const struct {
    DragMode mode;
    int dx;
    int dyUp;
  } drags[] = {{Heading, 30, 0}, {Pitch, 0, 20}, {Roll, 10, 0}};
  // The order matters because turns about different axes don't commute: heading, then pitch, then
  // roll.
  for (const auto& drag : drags) {
    session().interaction.dragMode = drag.mode;
    // Window y grows downward, so a drag up by 20 pixels subtracts 20.
    dragRotateBone(session(), session().interaction.lastMouseX + drag.dx, session().interaction.lastMouseY - drag.dyUp);
  }
  const EulerAngles shown = anglesFromQuaternion(model.bone(0).orientation);
  EXPECT_NEAR(shown.heading, 30.0, 1e-9);
  EXPECT_NEAR(shown.pitch, 20.0, 1e-9);
  EXPECT_NEAR(shown.roll, 10.0, 1e-9);
  // The session must not keep pointers to the local model and its bone after the test returns.
  session().interaction = InteractionState{};
}

TEST(EulerAngles, AnyQuaternionReadsAsFiniteAngles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    Quaternion q;
    EulerAngles expected;
  } cases[] = {
      {"no direction", {0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      {"not finite", {nan, 0.0, 0.0, 1.0}, {0.0, 0.0, 0.0}},
      {"the negated identity", {0.0, 0.0, 0.0, -1.0}, {0.0, 0.0, 0.0}},
      {"a heading at twice unit norm",
       {0.0, 2.0 * std::sin(0.25), 0.0, 2.0 * std::cos(0.25)},
       {28.64788975654116, 0.0, 0.0}},
      {"a tiny pitch of 90 degrees", {1e-200, 0.0, 0.0, 1e-200}, {0.0, 90.0, 0.0}},
  };
  for (const auto& c : cases) {
    const EulerAngles shown = anglesFromQuaternion(c.q);
    EXPECT_NEAR(shown.heading, c.expected.heading, 1e-9) << c.name;
    EXPECT_NEAR(shown.pitch, c.expected.pitch, 1e-9) << c.name;
    EXPECT_NEAR(shown.roll, c.expected.roll, 1e-9) << c.name;
  }
}

// A quaternion and its negation are the same rotation, so the angles carry no sign; the setter has
// to take it from the bone's current orientation.
TEST(EulerAngles, SettingTheShownAnglesKeepsTheBonesQuaternionSign) {
  Model model;
  const Quaternion negated = unit(Quaternion(-0.1, -0.2, -0.3, -0.9));
  buildModel(model, {{-1, 0.0, negated}});
  session().interaction = InteractionState{};
  session().interaction.selectedBone = &model.bone(0);
  setSelectedBoneAngles(session(), anglesFromQuaternion(negated));
  EXPECT_TRUE(nearQuaternion(model.bone(0).orientation, negated, 1e-12));
  session().interaction = InteractionState{};
}

}  // namespace
