/*
 * Checks that restoring a model's rest brings back its exact orientations and position, that
 * restoring one bone leaves the others alone, and that bones with no stored rest return to no
 * turn. The sample tests record the pose, scramble the model, restore, and compare with zero
 * tolerance.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "posing/RestPose.h"
#include "posing/SampleFixture.h"

namespace {

std::vector<Quaternion> orientations(const Model& model) {
  std::vector<Quaternion> all;
  for (const Bone& bone : model.bones) all.push_back(bone.orientation);
  return all;
}

// The fixed seed gives the same values on each run. The four components are not normalised, so
// only writing back a stored value can restore a bone exactly.
void scramble(Model& model) {
  std::mt19937 random(77u);
  std::uniform_real_distribution<double> component(-1.0, 1.0);
  for (Bone& bone : model.bones)
    bone.orientation = {component(random), component(random), component(random), component(random)};
  model.position = {12.5, -40.0, 3.0};
}

}  // namespace

TEST_F(SampleTest, TheRestPoseIsTheStartPoseBitForBit) {
  const std::vector<Quaternion> start = orientations(sample());
  for (const Bone& each : sample().bones) EXPECT_TRUE(nearQuaternion(each.restOrientation, each.orientation, 0.0));
  scramble(sample());
  restoreRestPose(sample());
  const std::vector<Quaternion> back = orientations(sample());
  for (size_t i = 0; i < start.size(); ++i) EXPECT_TRUE(nearQuaternion(back[i], start[i], 0.0)) << i;
  EXPECT_TRUE(nearVector(sample().position, {}, 0.0));
}

TEST_F(SampleTest, TheRestOrientationTurnsBackOneBoneAlone) {
  const std::vector<Quaternion> start = orientations(sample());
  scramble(sample());
  // Recorded after the scramble, since the other bones must keep these values.
  const std::vector<Quaternion> scrambled = orientations(sample());
  restoreRestOrientation(bone(17));
  for (int i = 0; i < sample().boneCount(); ++i) {
    EXPECT_TRUE(nearQuaternion(bone(i).orientation, i == 17 ? start[17] : scrambled[static_cast<size_t>(i)], 0.0)) << i;
  }
  EXPECT_TRUE(nearVector(sample().position, {12.5, -40.0, 3.0}, 0.0));
}

TEST_F(PosingTest, AModelWithoutBindAnglesRestsAtNoTurn) {
  buildModel(model, {{-1, 10.0, turnDegrees(xAxis, 30.0)}, {0, 10.0, turnDegrees(yAxis, 50.0)}});
  restoreRestPose(model);
  for (const Bone& each : model.bones) EXPECT_TRUE(nearQuaternion(each.orientation, identity, 0.0));
}
