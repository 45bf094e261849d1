#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "gltf/SkeletonFit.h"
#include "model/BindPose.h"

namespace {

double turnBetween(const Quaternion& a, const Quaternion& b) {
  // A quaternion and its negative are the same orientation, hence fabs; min keeps a dot product
  // rounded just above 1 from making acos return NaN.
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
  // The factor is 2 pi / 4096, one angle step in radians; the fractional counts keep each turn off
  // the grid.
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
  // From the hip's tip (0, -100, 0) the target is sqrt(9 + 6464.16 + 100), about 81.07 away,
  // stored as 81.
  EXPECT_EQ(fit.bones[2].length, 81);
  // A bone extends along its own z, so its tip is its joint plus the turned length.
  const Vector3 torsoTip = fit.bones[2].joint + fit.bones[2].world.rotate({0.0, 0.0, 81.0});
  EXPECT_LT((torsoTip - Vector3{3.0, -180.4, 10.0}).length(), 1.0);
  // Bones with nothing to reach keep no length and no turn of their own.
  EXPECT_EQ(fit.bones[4].length, 0);
  EXPECT_EQ(fit.bones[4].angles, (std::array<uint16_t, 3>{0, 0, 0}));
  EXPECT_LE(fit.largestAngleError, 0.87);
  EXPECT_LE(fit.largestLengthError, 0.5);
}

// Bones beyond the 32: a joint stored as its rounded place in its parent's frame, off the
// parent's tip, a bone pointing at its child's joint, and a leaf with nothing to reach keeping
// its own axes and three quarters of its parent's length.
TEST(FitExtraBones, JointsSitAtTheirPlacesAndALeafTakesAShareOfItsParent) {
  std::array<BoneTarget, importedBoneCount> targets;
  targets[1].tip = Vector3{0.0, -100.0, 0.0};
  SkeletonFit fit = fitSkeleton(targets);
  const Quaternion alongY = Quaternion::axisAngle({1.0, 0.0, 0.0}, -1.5707963267948966);
  const std::vector<ExtraTarget> extras{{1, {10.4, -50.3, 0.2}, alongY, Vector3{30.4, -50.3, 0.2}, {}},
                                        {importedBoneCount, {30.4, -50.3, 0.2}, alongY, std::nullopt, {}}};
  const std::vector<FittedExtra> fitted = fitExtraBones(extras, fit);
  ASSERT_EQ(fitted.size(), 2u);
  for (size_t e = 0; e < fitted.size(); ++e) {
    EXPECT_LT((fitted[e].bone.joint - extras[e].joint).length(), 0.87) << e;
  }
  // The hip runs up (-y), so its frame's z is the scene's -y: the first joint lies 50 up it.
  EXPECT_EQ(fitted[0].offset[2], 50);
  EXPECT_EQ(fitted[0].bone.length, 20);
  const Vector3 tip = fitted[0].bone.joint + fitted[0].bone.world.rotate({0.0, 0.0, 20.0});
  EXPECT_LT((tip - *extras[0].tip).length(), 1.0);
  EXPECT_EQ(fitted[1].bone.length, 15);
  EXPECT_LT(std::fabs(fitted[1].bone.world.rotate({0.0, 0.0, 1.0}).dot(alongY.rotate({0.0, 0.0, 1.0})) - 1.0), 1e-5);
  EXPECT_LE(fit.largestLengthError, 0.5);
}

}  // namespace
