#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/PoseFile.h"
#include "motion/MotionFixture.h"
#include "model/BoneFrames.h"
#include "posing/PoseAcrossRests.h"
#include "posing/UnitQuaternion.h"

namespace {

// Heights above the floor (the model's y runs down) of a posed model: of its lowest and highest
// drawn points, of each bone's lowest drawn point, and of its lowest bone tip (of a bone with a
// length: the root's is the model's place, under a jump).
struct Heights {
  double lowest = 1e300;
  double highest = -1e300;
  std::map<std::string, double> lowestOfBone;
  double lowestTip = 1e300;
};

Heights heightsOf(const Model& model) {
  Heights heights;
  visitBoneFrames(model, [&](const Bone& bone, const Matrix4& frame) {
    if (bone.length != 0.0)
      heights.lowestTip = std::min(heights.lowestTip, -transformPoint(frame, 0.0, 0.0, bone.length).y);
    for (const MeshVertex& v : bone.vertices) {
      const double height = -transformPoint(frame, v.x, v.y, v.z).y;
      heights.lowest = std::min(heights.lowest, height);
      heights.highest = std::max(heights.highest, height);
      auto [at, added] = heights.lowestOfBone.emplace(bone.name, height);
      if (!added) at->second = std::min(at->second, height);
    }
  });
  return heights;
}

struct StarterPose {
  const char* name;
  bool onTheFloor;                   // the lowest point on the floor (else: well above it)
  bool lying;                        // no higher than 30 % of the standing height (the feet up), else above 40 %
  std::vector<std::string> resting;  // the bones it rests on: each reaches the floor
  std::vector<std::string> raised;   // bones that stay well clear of the floor
};

class StarterPoses : public testing::TestWithParam<StarterPose> {};

// How far (scene units) a bone tip may go under the floor, how near it the bones a pose rests
// on come, and how far above it a raised bone stays.
constexpr double underTheFloor = 1.0;
constexpr double resting = 6.0;
constexpr double raised = 15.0;

TEST_P(StarterPoses, ApplyOnTheSampleWithUnitTurnsAndStandWhereTheyShould) {
  const char* source = std::getenv("GLILVAN_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "GLILVAN_SOURCE_DIR names the source tree";
  const double standing = heightsOf(sampleModel()).highest;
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
  const Heights heights = heightsOf(model);
  if (GetParam().onTheFloor) {
    EXPECT_NEAR(heights.lowest, 0.0, 0.02 * standing);
  } else {
    EXPECT_GT(heights.lowest, 0.1 * standing);
  }
  if (GetParam().lying) {
    EXPECT_LT(heights.highest, 0.3 * standing);
  } else {
    EXPECT_GT(heights.highest, 0.4 * standing);
  }
  // Set on the floor, as the library sets a model that stood there: no bone's tip goes under
  // it, the bones it rests on reach it and the raised ones stay clear of it.
  EXPECT_GT(heights.lowestTip - heights.lowest, -underTheFloor);
  for (const std::string& bone : GetParam().resting)
    EXPECT_LT(heights.lowestOfBone.at(bone) - heights.lowest, resting) << bone << " rests on the floor";
  for (const std::string& bone : GetParam().raised)
    EXPECT_GT(heights.lowestOfBone.at(bone) - heights.lowest, raised) << bone << " is off the floor";
}

// Each file gives every bone the sample's rest, so a copy in any folder carries onto another
// character's rest; on the sample itself that rest leaves the read turns bit for bit as written.
TEST_P(StarterPoses, GiveTheSamplesRestAndLeaveTheSamplesTurnsAsWritten) {
  const char* source = std::getenv("GLILVAN_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "GLILVAN_SOURCE_DIR names the source tree";
  std::vector<Model> models;
  ASSERT_TRUE(buildFreshSample(models));
  Model& model = models[0];
  std::string error;
  PoseFileRest fileRest;
  ASSERT_EQ(readPoseFile(model, std::string(source) + "/poses/" + GetParam().name + ".txt", error, nullptr, &fileRest),
            FileReadResult::Read)
      << error;
  ASSERT_EQ(fileRest.size(), model.bones.size());
  std::vector<Quaternion> read;
  for (size_t b = 0; b < model.bones.size(); ++b) {
    ASSERT_TRUE(fileRest[b].has_value()) << model.bones[b].name;
    EXPECT_TRUE(sameRotationWithin(*fileRest[b], model.bones[b].restOrientation, 1e-6)) << model.bones[b].name;
    read.push_back(model.bones[b].orientation);
  }
  carryAcrossRests(model, fileRest);
  for (size_t b = 0; b < model.bones.size(); ++b) {
    const Quaternion& q = model.bones[b].orientation;
    EXPECT_TRUE(q.x == read[b].x && q.y == read[b].y && q.z == read[b].z && q.w == read[b].w) << model.bones[b].name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Library, StarterPoses,
    testing::Values(StarterPose{"stand", true, false, {"l_boot2", "r_boot2"}, {}},
                    StarterPose{"walk", true, false, {"l_boot2", "r_boot2"}, {}},
                    StarterPose{"run", true, false, {"r_boot2"}, {}},
                    StarterPose{"sit-chair", true, false, {"l_boot2", "r_boot2"}, {"hip"}},
                    StarterPose{"sit-floor", true, false, {"hip", "l_boot2", "r_boot2"}, {"l_hand", "r_hand"}},
                    StarterPose{"kneel", true, false, {"r_leg_lower", "l_boot2", "r_boot2"}, {"l_leg_lower"}},
                    StarterPose{"crouch", true, false, {"l_boot2", "r_boot2"}, {}},
                    StarterPose{"wave", true, false, {"l_boot2", "r_boot2"}, {}},
                    StarterPose{"point", true, false, {"l_boot2", "r_boot2"}, {}},
                    StarterPose{"arms-crossed", true, false, {"l_boot2", "r_boot2"}, {}},
                    StarterPose{"jump", false, false, {"l_boot2", "r_boot2"}, {}},
                    StarterPose{"lie", true, true, {"hip", "torso", "head"}, {}}),
    [](const testing::TestParamInfo<StarterPose>& param) {
      std::string name = param.param.name;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

}  // namespace
