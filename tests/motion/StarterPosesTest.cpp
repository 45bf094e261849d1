/*
 * Applies each starter pose file to a fresh sample model and checks that its bone rotations are
 * finite and of unit length. The drawn vertices are then measured to see whether the figure
 * touches the floor and how high it reaches. Limits are fractions of the unposed sample's height,
 * so they follow the sample if its size changes.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "model/PoseFile.h"
#include "motion/MotionFixture.h"
#include "model/BoneFrames.h"

namespace {

// The model's lowest and highest drawn points above the floor (its y runs down).
std::pair<double, double> heightRange(const Model& model) {
  // Both start beyond any real height, so the first vertex replaces them. A model without vertices
  // returns them unchanged.
  double lowest = 1e300;
  double highest = -1e300;
  visitBoneFrames(model, [&](const Bone& bone, const Matrix4& frame) {
    for (const MeshVertex& v : bone.vertices) {
      const double height = -transformPoint(frame, v.x, v.y, v.z).y;
      lowest = std::min(lowest, height);
      highest = std::max(highest, height);
    }
  });
  return {lowest, highest};
}

struct StarterPose {
  const char* name;
  bool onTheFloor;  // the lowest point on the floor (else: well above it)
  bool lying;       // no higher than 30 % of the standing height (the feet up), else above 40 %
};

class StarterPoses : public testing::TestWithParam<StarterPose> {};

TEST_P(StarterPoses, ApplyOnTheSampleWithUnitTurnsAndStandWhereTheyShould) {
  const char* source = std::getenv("GLILVAN_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "GLILVAN_SOURCE_DIR names the source tree";
  // Taken from the shared sample, which stays unposed because the pose file is read into a
  // separate copy.
  const double standing = heightRange(sampleModel()).second;
  std::vector<Model> models;
  ASSERT_TRUE(buildFreshSample(models));
  Model& model = models[0];
  std::string error;
  ASSERT_EQ(readPoseFile(model, std::string(source) + "/poses/" + GetParam().name + ".txt", error), FileReadResult::Read)
      << error;
  for (const Bone& bone : model.bones) {
    EXPECT_TRUE(bone.orientation.isFinite()) << bone.name;
    EXPECT_NEAR(bone.orientation.normSquared(), 1.0, 1e-5) << bone.name;
  }
  const auto [lowest, highest] = heightRange(model);
  // For a standing height of 2, a floor pose has its lowest point within 0.04 of the floor and a
  // jump clears 0.2. A lying figure stays below 0.6, the others reach above 0.8.
  if (GetParam().onTheFloor) {
    EXPECT_NEAR(lowest, 0.0, 0.02 * standing);
  } else {
    EXPECT_GT(lowest, 0.1 * standing);
  }
  if (GetParam().lying) {
    EXPECT_LT(highest, 0.3 * standing);
  } else {
    EXPECT_GT(highest, 0.4 * standing);
  }
}

INSTANTIATE_TEST_SUITE_P(Library, StarterPoses,
                         testing::Values(StarterPose{"stand", true, false}, StarterPose{"walk", true, false},
                                         StarterPose{"run", true, false}, StarterPose{"sit-chair", true, false},
                                         StarterPose{"sit-floor", true, false}, StarterPose{"kneel", true, false},
                                         StarterPose{"crouch", true, false}, StarterPose{"wave", true, false},
                                         StarterPose{"point", true, false}, StarterPose{"arms-crossed", true, false},
                                         StarterPose{"jump", false, false}, StarterPose{"lie", true, true}),
                         [](const testing::TestParamInfo<StarterPose>& param) {
                           std::string name = param.param.name;
                           // Test names may not contain hyphens, so sit-chair runs as sit_chair,
                           // while the test body opens the file by the unchanged name.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
