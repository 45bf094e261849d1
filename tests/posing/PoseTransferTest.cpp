#include "posing/PoseTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "posing/Directions.h"
#include "posing/PosingFixture.h"

namespace {

using tablerows::operator<<;

// A character's rest by the direction each bone points in the model's frame (y down, facing
// -z, its left at +x) and a turn about that direction; the local rest orientations follow.
struct Rig {
  const char* name;
  double armDrop;     // degrees the arms hang below the horizontal
  double socketDrop;  // degrees the pelvis-to-hip-joint bones hang below the horizontal
  double legSpread;   // degrees the legs lean out from straight down
  double spineLean;   // degrees the spine leans forward
  double twist;       // degrees every bone is turned about its own direction
};

const Rig rigs[] = {
    {"TPose", 0.0, 10.0, 0.0, 0.0, 0.0},
    {"APose", 45.0, 60.0, 8.0, 0.0, 0.0},
    {"LeaningAndTwisted", 20.0, 35.0, 4.0, 12.0, 30.0},
};

Vector3 fromDegrees(double x, double y, double z) { return unitOr({x, y, z}, {0.0, 0.0, 1.0}); }

Vector3 restDirection(const Rig& rig, size_t bone) {
  const double side = boneRoles[bone].side == BodySide::Right ? -1.0 : 1.0;
  const double arm = rig.armDrop * M_PI / 180.0;
  const double socket = rig.socketDrop * M_PI / 180.0;
  const double leg = rig.legSpread * M_PI / 180.0;
  const double lean = rig.spineLean * M_PI / 180.0;
  switch (boneRoles[bone].role) {
    case BoneRole::Root:
    case BoneRole::Hip: return {0.0, -1.0, 0.0};
    case BoneRole::Torso:
    case BoneRole::Head: return {0.0, -std::cos(lean), -std::sin(lean)};
    case BoneRole::Hair: return fromDegrees(0.0, 1.0, 0.4);
    case BoneRole::Clavicle: return fromDegrees(side, -0.2, 0.0);
    case BoneRole::Shoulder:
    case BoneRole::UpperArm:
    case BoneRole::LowerArm:
    case BoneRole::Hand: return {side * std::cos(arm), std::sin(arm), 0.0};
    case BoneRole::HipSocket: return {side * std::cos(socket), std::sin(socket), 0.0};
    case BoneRole::UpperLeg:
    case BoneRole::LowerLeg:
    case BoneRole::Ankle: return {side * std::sin(leg), std::cos(leg), 0.0};
    case BoneRole::Toe: return {0.0, 0.0, -1.0};
    case BoneRole::Flap: return fromDegrees(0.0, 1.0, -0.2);
  }
  return {0.0, 0.0, 1.0};
}

HumanTurns restWorld(const Rig& rig) {
  HumanTurns world;
  for (size_t b = 0; b < humanBoneCount; ++b) {
    const Vector3 along = restDirection(rig, b);
    world[b] = turnDegrees(along, rig.twist) * turnBetween({0.0, 0.0, 1.0}, along);
  }
  return world;
}

HumanTurns localFrom(const HumanTurns& world) {
  HumanTurns local;
  for (size_t b = 0; b < humanBoneCount; ++b) {
    const int parent = boneRoles[b].parent;
    local[b] = parent < 0 ? world[b] : unit(world[static_cast<size_t>(parent)].conjugate() * world[b]);
  }
  return local;
}

HumanTurns worldFrom(const HumanTurns& local) {
  HumanTurns world;
  for (size_t b = 0; b < humanBoneCount; ++b) {
    const int parent = boneRoles[b].parent;
    world[b] = parent < 0 ? unit(local[b]) : unit(world[static_cast<size_t>(parent)] * local[b]);
  }
  return world;
}

// Each bone's joint with every bone 1 long but the pelvis-to-hip bones, 0.15 long.
std::array<Vector3, humanBoneCount> joints(const HumanTurns& world) {
  std::array<Vector3, humanBoneCount> at{};
  for (size_t b = 1; b < humanBoneCount; ++b) {
    const auto p = static_cast<size_t>(boneRoles[b].parent);
    const double length = boneRoles[p].role == BoneRole::HipSocket ? 0.15 : 1.0;
    at[b] = at[p] + world[p].rotate({0.0, 0.0, length});
  }
  return at;
}

// A pose on the source: the whole body turned a little, the spine bent, an arm raised and bent
// at the elbow, its hand twisted, a leg stepped forward with the knee bent; the pelvis-to-hip
// bones and the collar bones left as they rest against their parents.
HumanTurns posed(const HumanTurns& rest) {
  HumanTurns pose = rest;
  const auto turn = [&](BoneRole role, BodySide side, const Vector3& axis, double degrees) {
    const auto b = static_cast<size_t>(boneWithRole(role, side));
    pose[b] = unit(pose[b] * turnDegrees(axis, degrees));
  };
  turn(BoneRole::Hip, BodySide::Middle, {0.0, 0.0, 1.0}, 25.0);
  turn(BoneRole::Torso, BodySide::Middle, {1.0, 0.0, 0.0}, 20.0);
  turn(BoneRole::UpperArm, BodySide::Left, {1.0, 1.0, 0.0}, 70.0);
  turn(BoneRole::LowerArm, BodySide::Left, {1.0, 0.0, 0.0}, 80.0);
  turn(BoneRole::Hand, BodySide::Left, {0.0, 0.0, 1.0}, 40.0);
  turn(BoneRole::UpperLeg, BodySide::Right, {1.0, 0.0, 0.0}, -50.0);
  turn(BoneRole::LowerLeg, BodySide::Right, {1.0, 0.0, 0.0}, 60.0);
  return pose;
}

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
    {"TPoseToAPose", &rigs[0], &rigs[1]},
    {"APoseToTPose", &rigs[1], &rigs[0]},
    {"TPoseToLeaningAndTwisted", &rigs[0], &rigs[2]},
    {"LeaningAndTwistedToAPose", &rigs[2], &rigs[1]},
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
  EXPECT_NEAR(std::fabs(twistAngle(turned, zAxis)) * 180.0 / M_PI, 40.0, 1e-6);
  EXPECT_TRUE(nearVector(targetWorld[hand].rotate(zAxis), targetWorld[forearm].rotate(zAxis), 1e-9));
}

INSTANTIATE_TEST_SUITE_P(Transfers, PoseAcrossRigs, ::testing::ValuesIn(transfers), caseName<Transfer>);

TEST(PoseTransfer, OntoTheSameRestThePoseIsTheSourcesOwn) {
  for (const Rig& rig : rigs) {
    const HumanTurns rest = localFrom(restWorld(rig));
    const HumanTurns pose = posed(rest);
    const HumanTurns same = transferPose(rest, pose, rest);
    for (size_t b = 0; b < humanBoneCount; ++b) EXPECT_TRUE(sameRotation(same[b], pose[b], 1e-12)) << rig.name << b;
  }
}

TEST(PoseTransfer, TheSourcesRestPutsTheTargetInTheSourcesStance) {
  const HumanTurns tRest = localFrom(restWorld(rigs[0]));
  const HumanTurns aRest = localFrom(restWorld(rigs[1]));
  const HumanTurns stance = worldFrom(transferPose(tRest, tRest, aRest));
  const HumanTurns tWorld = worldFrom(tRest);
  const auto upperArm = static_cast<size_t>(boneWithRole(BoneRole::UpperArm, BodySide::Right));
  EXPECT_TRUE(nearVector(stance[upperArm].rotate(zAxis), tWorld[upperArm].rotate(zAxis), 1e-9));
}

TEST(PoseTransfer, OrientationsOfNoDirectionGiveUnitTurns) {
  HumanTurns zero;
  zero.fill({0.0, 0.0, 0.0, 0.0});
  const HumanTurns rest = localFrom(restWorld(rigs[1]));
  for (const HumanTurns& result : {transferPose(zero, zero, rest), transferPose(rest, zero, zero)}) {
    for (const Quaternion& q : result) EXPECT_TRUE(finiteUnit(q, 1e-12));
  }
}
