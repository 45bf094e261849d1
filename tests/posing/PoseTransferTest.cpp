/*
 * Checks that a pose carried to a skeleton with another rest stance keeps the source's directions
 * and the target's own build. SetUp turns both rests into local turns, poses the source, calls
 * transferPose and converts both poses to world turns. The tests then compare world turns for
 * directions and local turns for what a bone does against its parent. Separate tests cover equal
 * rests, a source at rest, zero quaternions and lists of differing counts.
 */
#include "posing/PoseTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "posing/Directions.h"
#include "posing/PosingFixture.h"
#include "posing/RestRigs.h"

namespace {

using tablerows::operator<<;

// Each bone's joint with every bone 1 long but the pelvis-to-hip bones, 0.15 long.
std::array<Vector3, humanBoneCount> joints(const HumanTurns& world) {
  // Joint 0 stays at the origin. A parent must come before its children in boneRoles, since its
  // joint is read when the child's is set.
  std::array<Vector3, humanBoneCount> at{};
  for (size_t b = 1; b < humanBoneCount; ++b) {
    const auto p = static_cast<size_t>(boneRoles[b].parent);
    // The length is the parent's, as a joint sits at the far end of its parent, which runs along
    // its own z axis.
    const double length = boneRoles[p].role == BoneRole::HipSocket ? 0.15 : 1.0;
    at[b] = at[p] + world[p].rotate({0.0, 0.0, length});
  }
  return at;
}

// Roles whose bones must point as in the source. Hip sockets, clavicles and shoulders are left out
// because they keep the target's rest shape, and the left hand has a test of its own.
bool points(BoneRole role) {
  return role == BoneRole::Torso || role == BoneRole::Head || role == BoneRole::UpperArm ||
         role == BoneRole::LowerArm || role == BoneRole::UpperLeg || role == BoneRole::LowerLeg;
}

struct Transfer {
  const char* name;
  const Rig* source;
  const Rig* target;
};

const Transfer transfers[] = {
    {"TPoseToAPose", &restRigs[0], &restRigs[1]},
    {"APoseToTPose", &restRigs[1], &restRigs[0]},
    {"TPoseToLeaningAndTwisted", &restRigs[0], &restRigs[2]},
    {"LeaningAndTwistedToAPose", &restRigs[2], &restRigs[1]},
};

class PoseAcrossRigs : public ::testing::TestWithParam<Transfer> {
 protected:
  void SetUp() override {
    sourceRest = localFrom(restWorld(*GetParam().source));
    targetRest = localFrom(restWorld(*GetParam().target));
    sourcePose = posed(sourceRest);
    targetPose = transferPose(sourceRest, sourcePose, targetRest);
    sourceWorld = worldFrom(sourcePose);
    targetWorld = worldFrom(targetPose);
  }

  HumanTurns sourceRest, targetRest, sourcePose, targetPose, sourceWorld, targetWorld;
};

}  // namespace

TEST_P(PoseAcrossRigs, SpineNeckAndLimbsPointWhereTheSourcesPoint) {
  for (size_t b = 0; b < humanBoneCount; ++b) {
    // Stops the test at a turn that is not finite or not unit, as a direction taken from it would
    // mean nothing.
    ASSERT_TRUE(finiteUnit(targetPose[b], 1e-12)) << b;
    if (!points(boneRoles[b].role)) continue;
    EXPECT_TRUE(nearVector(targetWorld[b].rotate(zAxis), sourceWorld[b].rotate(zAxis), 1e-9)) << b;
  }
}

TEST_P(PoseAcrossRigs, BonesTheSourceLeftInPlaceKeepTheTargetsRestShape) {
  for (const BoneRole role : {BoneRole::HipSocket, BoneRole::Clavicle, BoneRole::Shoulder}) {
    for (const BodySide side : {BodySide::Left, BodySide::Right}) {
      const auto b = static_cast<size_t>(boneWithRole(role, side));
      EXPECT_TRUE(sameRotation(targetPose[b], targetRest[b], 1e-9)) << b;
    }
  }
  // So the hip joints stay as far apart, and as high on the pelvis, as the target's rest has
  // them, whatever the source's hips are like.
  const auto left = static_cast<size_t>(boneWithRole(BoneRole::UpperLeg, BodySide::Left));
  const auto right = static_cast<size_t>(boneWithRole(BoneRole::UpperLeg, BodySide::Right));
  const auto pelvis = static_cast<size_t>(boneWithRole(BoneRole::Torso));
  const auto restAt = joints(worldFrom(targetRest));
  const auto posedAt = joints(targetWorld);
  // Distances do not depend on how the pelvis is turned, so the posed target can be held against
  // its rest directly.
  EXPECT_NEAR((posedAt[left] - posedAt[right]).length(), (restAt[left] - restAt[right]).length(), 1e-9);
  const Vector3 middle = (posedAt[left] + posedAt[right]) * 0.5;
  const Vector3 restMiddle = (restAt[left] + restAt[right]) * 0.5;
  EXPECT_NEAR((middle - posedAt[pelvis]).length(), (restMiddle - restAt[pelvis]).length(), 1e-9);
}

TEST_P(PoseAcrossRigs, AHandTwistsAboutItsOwnForearmAsTheSourcesDoes) {
  const auto hand = static_cast<size_t>(boneWithRole(BoneRole::Hand, BodySide::Left));
  const auto forearm = static_cast<size_t>(boneWithRole(BoneRole::LowerArm, BodySide::Left));
  // Against its forearm the hand turns from its rest by the source's 40 degrees about its own
  // length, as its twist and nothing else.
  const Quaternion turned = unit(targetRest[hand].conjugate() * targetPose[hand]);
  // The pose is the rest times turned, so turned is the move in the hand's own frame. A twist
  // angle alone would not show a bend, which the next check rules out by lining up hand and
  // forearm.
  EXPECT_NEAR(std::fabs(twistAngle(turned, zAxis)) * 180.0 / M_PI, 40.0, 1e-6);
  EXPECT_TRUE(nearVector(targetWorld[hand].rotate(zAxis), targetWorld[forearm].rotate(zAxis), 1e-9));
}

INSTANTIATE_TEST_SUITE_P(Transfers, PoseAcrossRigs, ::testing::ValuesIn(transfers), caseName<Transfer>);

TEST(PoseTransfer, OntoTheSameRestThePoseIsTheSourcesOwn) {
  for (const Rig& rig : restRigs) {
    const HumanTurns rest = localFrom(restWorld(rig));
    const HumanTurns pose = posed(rest);
    const HumanTurns same = transferPose(rest, pose, rest);
    for (size_t b = 0; b < humanBoneCount; ++b) EXPECT_TRUE(sameRotation(same[b], pose[b], 1e-12)) << rig.name << b;
  }
}

TEST(PoseTransfer, TheSourcesRestPutsTheTargetInTheSourcesStance) {
  const HumanTurns tRest = localFrom(restWorld(restRigs[0]));
  const HumanTurns aRest = localFrom(restWorld(restRigs[1]));
  // The source's rest is passed as its pose too, so the target leaves its own rest and its arm
  // takes the T-pose direction.
  const HumanTurns stance = worldFrom(transferPose(tRest, tRest, aRest));
  const HumanTurns tWorld = worldFrom(tRest);
  const auto upperArm = static_cast<size_t>(boneWithRole(BoneRole::UpperArm, BodySide::Right));
  EXPECT_TRUE(nearVector(stance[upperArm].rotate(zAxis), tWorld[upperArm].rotate(zAxis), 1e-9));
}

TEST(PoseTransfer, OrientationsOfNoDirectionGiveUnitTurns) {
  HumanTurns zero;
  // A zero quaternion has no length to divide by, so plain scaling would give NaN. Between them,
  // the two calls put zeros in the source rest, the source pose and the target rest.
  zero.fill({0.0, 0.0, 0.0, 0.0});
  const HumanTurns rest = localFrom(restWorld(restRigs[1]));
  for (const HumanTurns& result : {transferPose(zero, zero, rest), transferPose(rest, zero, zero)}) {
    for (const Quaternion& q : result) EXPECT_TRUE(finiteUnit(q, 1e-12));
  }
}

TEST(PoseTransfer, TurnsOfAnotherCountThanTheBonesGiveNothing) {
  const std::vector<TransferBone> bones{{-1, false}, {0, true}};
  const std::vector<Quaternion> two{identity, identity};
  const std::vector<Quaternion> one{identity};
  // The matching call shows that these inputs do work, so each empty result is due to the one list
  // that is short.
  EXPECT_EQ(transferTurns(bones, two, two, two).size(), 2u);
  EXPECT_TRUE(transferTurns(bones, one, two, two).empty());
  EXPECT_TRUE(transferTurns(bones, two, one, two).empty());
  EXPECT_TRUE(transferTurns(bones, two, two, one).empty());
}
