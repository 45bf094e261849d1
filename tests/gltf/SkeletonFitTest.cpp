#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "gltf/SkeletonFit.h"
#include "model/BindPose.h"

namespace {

double turnBetween(const Quaternion& a, const Quaternion& b) {
  return 2.0 * std::acos(std::min(1.0, std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w)));
}

TEST(NearestBindAngles, FindsEveryRepresentableOrientationAgain) {
  const std::array<std::array<uint16_t, 3>, 8> cases{{{0, 0, 0},
                                                      {0, 1024, 0},
                                                      {123, 1110, 1929},
                                                      {4095, 1, 2048},
                                                      {1024, 300, 0},  // a quarter turn about x: y and z coincide
                                                      {3072, 0, 777},
                                                      {2048, 2048, 2048},
                                                      {17, 4000, 3999}}};
  for (const auto& angles : cases) {
    const Quaternion wanted = bindPoseOrientation(angles);
    EXPECT_LT(turnBetween(bindPoseOrientation(nearestBindAngles(wanted)), wanted), 1e-9)
        << angles[0] << " " << angles[1] << " " << angles[2];
  }
}

TEST(NearestBindAngles, AnOrientationBetweenStepsRoundsToWithinAStep) {
  Quaternion between = identity;
  between.rotateY(100.4 * 0.0015339807878856412);
  between.rotateX(-30.6 * 0.0015339807878856412);
  between.rotateZ(7.5 * 0.0015339807878856412);
  between.normalize();
  EXPECT_LT(turnBetween(bindPoseOrientation(nearestBindAngles(between)), between), 1.0 * 0.0015339807878856412);
}

TEST(FitSkeleton, JointsSitAtTheirParentsTipsAsStored) {
  std::array<BoneTarget, importedBoneCount> targets;
  targets[1].tip = Vector3{0.0, -100.0, 0.0};   // hip straight up
  targets[2].tip = Vector3{3.0, -180.4, 10.0};  // torso leaning
  targets[3].reach = {{3.0, -200.0, 10.0}};     // head: a chain end, along its parent
  const SkeletonFit fit = fitSkeleton(targets);
  EXPECT_EQ(fit.bones[1].length, 100);
  const Vector3 hipTip = fit.bones[1].world.rotate({0.0, 0.0, 100.0});
  EXPECT_NEAR(hipTip.y, -100.0, 1e-9);
  EXPECT_NEAR((fit.bones[2].joint - hipTip).length(), 0.0, 1e-9);
  EXPECT_EQ(fit.bones[2].length, 81);
  const Vector3 torsoTip = fit.bones[2].joint + fit.bones[2].world.rotate({0.0, 0.0, 81.0});
  EXPECT_LT((torsoTip - Vector3{3.0, -180.4, 10.0}).length(), 1.0);
  // Bones with nothing to reach keep no length and no turn of their own.
  EXPECT_EQ(fit.bones[4].length, 0);
  EXPECT_EQ(fit.bones[4].angles, (std::array<uint16_t, 3>{0, 0, 0}));
  EXPECT_LE(fit.largestAngleError, 0.87);
  EXPECT_LE(fit.largestLengthError, 0.5);
}

}  // namespace
