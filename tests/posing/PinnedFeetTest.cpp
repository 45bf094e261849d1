#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "model/BoneRoles.h"
#include "posing/BonePlacement.h"
#include "posing/JointLimits.h"
#include "posing/PinnedFeet.h"
#include "posing/Reach.h"
#include "posing/SampleFixture.h"

namespace {

using tablerows::operator<<;

const int root = boneWithRole(BoneRole::Root);
const int hip = boneWithRole(BoneRole::Hip);

// A change of the hips the feet must stay through.
struct HipCase {
  const char* name;
  Vector3 move;     // of the model
  int turned;       // bone turned, or -1
  Quaternion turn;  // its turn, on the right of its orientation
};

const HipCase hipCases[] = {
    {"ModelDown", {0.0, 60.0, 0.0}, -1, identity},
    {"ModelDownAndBack", {0.0, 90.0, 40.0}, -1, identity},
    {"ModelSideways", {25.0, 10.0, 0.0}, -1, identity},
    {"HipTurnsAboutItsLength", {}, hip, turnDegrees(zAxis, 25.0)},
    {"HipLeansForward", {0.0, 30.0, 0.0}, hip, turnDegrees(xAxis, -15.0)},
    {"RootTurns", {0.0, 20.0, 0.0}, root, turnDegrees(yAxis, 12.0)},
};

class PinnedSample : public SampleTest, public ::testing::WithParamInterface<HipCase> {};

}  // namespace

TEST_P(PinnedSample, AnklesAndFeetStayWhereTheyWere) {
  for (const bool limits : {false, true}) {
    SetUp();
    const FootPins pins = pinFeet(sample());
    ASSERT_TRUE(pins.held);
    const HipCase& row = GetParam();
    // The change comes in small steps, as a drag brings it.
    for (int step = 1; step <= 10; ++step) {
      sample().position = row.move * (step / 10.0);
      if (row.turned >= 0)
        bone(row.turned).orientation =
            unit(bone(row.turned).orientation * unit({row.turn.x * 0.1, row.turn.y * 0.1, row.turn.z * 0.1, 1.0}));
      keepFeetPinned(sample(), pins, limits);
    }
    for (size_t s = 0; s < 2; ++s) {
      const int ankle = boneWithRole(BoneRole::Ankle, s == 0 ? BodySide::Left : BodySide::Right);
      const BonePlacement now = placeBone(sample(), bone(ankle));
      EXPECT_LT((now.joint - pins.ankles[s]).length(), 0.5) << "limits " << limits << " side " << s;
      EXPECT_TRUE(sameRotation(now.world, pins.feet[s], limits ? 1e-3 : 1e-12)) << "limits " << limits;
    }
    for (const Bone& each : sample().bones) ASSERT_TRUE(finiteUnit(each.orientation, 1e-9)) << each.name;
    if (limits) {
      for (const BodySide side : {BodySide::Left, BodySide::Right}) {
        const int shin = boneWithRole(BoneRole::LowerLeg, side);
        const double bend = hingeBendDegrees(jointLimit(sample(), shin), bone(shin).orientation);
        EXPECT_GE(bend, 0.0);
        EXPECT_LE(bend, 150.0);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedSample, ::testing::ValuesIn(hipCases), caseName<HipCase>);

// 32 bones in one chain have the human bone count but not its hierarchy: no legs, no limits.
TEST_F(PosingTest, AModelWithoutLegsHoldsNoFeet) {
  std::vector<BoneSpec> chain{{-1, 10.0}};
  for (int i = 1; i < 32; ++i) chain.push_back({i - 1, 20.0});
  buildModel(model, chain);
  EXPECT_EQ(jointLimit(model, boneWithRole(BoneRole::LowerLeg, BodySide::Left)).range.kind, JointKind::Free);
  const FootPins pins = pinFeet(model);
  EXPECT_FALSE(pins.held);
  model.position = {5.0, 5.0, 5.0};
  keepFeetPinned(model, pins, true);
  for (const Bone& each : model.bones) EXPECT_TRUE(nearQuaternion(each.orientation, identity, 0.0));
  // A reach there bends the bone's parent and grandparent, whatever role its index has elsewhere.
  const int hand = boneWithRole(BoneRole::Hand, BodySide::Left);
  // Reaches are in scene coordinates, which the model position moves; tipPosition leaves it out.
  const Vector3 target = model.position + tipPosition(model.bone(hand)) + Vector3(0.0, 15.0, -20.0);
  reachTip(model, hand, target, true);
  EXPECT_TRUE(nearVector(model.position + tipPosition(model.bone(hand)), target, 1e-6));
  EXPECT_FALSE(nearQuaternion(model.bone(hand - 2).orientation, identity, 1e-9)) << "the grandparent bent";
  for (const Bone& each : model.bones) EXPECT_TRUE(finiteUnit(each.orientation, 1e-9));
}
