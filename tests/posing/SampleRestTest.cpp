#include "posing/SampleRest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "actions/PoseFileApply.h"
#include "model/PoseFile.h"
#include "posing/SampleFixture.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"

TEST_F(SampleTest, TheTableIsTheSampleWritersRestBitForBit) {
  for (size_t b = 0; b < humanBoneCount; ++b) {
    const Quaternion& q = sample().bones[b].restOrientation;
    EXPECT_EQ(q.x, sampleRest[b].x) << b;
    EXPECT_EQ(q.y, sampleRest[b].y) << b;
    EXPECT_EQ(q.z, sampleRest[b].z) << b;
    EXPECT_EQ(q.w, sampleRest[b].w) << b;
  }
  EXPECT_TRUE(restsAsTheSample(sample()));
}

TEST_F(SampleTest, ThePoseOnTheSampleStaysExactlyAsItIs) {
  for (size_t b = 0; b < humanBoneCount; ++b) {
    sample().bones[b].orientation =
        unit(sample().bones[b].restOrientation * turnDegrees({1.0, 2.0, 3.0}, 7.0 * static_cast<double>(b)));
  }
  std::vector<Quaternion> before;
  for (const Bone& each : sample().bones) before.push_back(each.orientation);
  carryFromTheSampleRest(sample());
  for (size_t b = 0; b < humanBoneCount; ++b) {
    EXPECT_EQ(sample().bones[b].orientation.x, before[b].x);
    EXPECT_EQ(sample().bones[b].orientation.y, before[b].y);
    EXPECT_EQ(sample().bones[b].orientation.z, before[b].z);
    EXPECT_EQ(sample().bones[b].orientation.w, before[b].w);
  }
}

TEST_F(SampleTest, APoseOfTheSampleOnARigOfArmsOutKeepsTheRigsHipsAndPointsItsLimbsAsTheSamples) {
  std::vector<Model> rigs;
  std::string error;
  ASSERT_TRUE(importOwnRig(gltftest::humanoid(gltftest::mixamoNames), rigs, error)) << error;
  Model& rig = rigs.front();
  ASSERT_FALSE(restsAsTheSample(rig));
  // The sample with its right arm raised forward and its left knee bent.
  const int upperArm = boneWithRole(BoneRole::UpperArm, BodySide::Right);
  const int shin = boneWithRole(BoneRole::LowerLeg, BodySide::Left);
  bone(upperArm).orientation = unit(bone(upperArm).restOrientation * turnDegrees(xAxis, 70.0));
  bone(shin).orientation = unit(bone(shin).restOrientation * turnDegrees(xAxis, 40.0));
  for (size_t b = 0; b < humanBoneCount; ++b) rig.bones[b].orientation = sample().bones[b].orientation;
  carryFromTheSampleRest(rig);
  for (const int b : {upperArm, shin, boneWithRole(BoneRole::UpperLeg, BodySide::Left)}) {
    const Vector3 sampleWay = (tipPosition(bone(b)) - jointPosition(bone(b))).normalized();
    const Vector3 rigWay = (tipPosition(rig.bone(b)) - jointPosition(rig.bone(b))).normalized();
    EXPECT_TRUE(nearVector(rigWay, sampleWay, 1e-9)) << b;
  }
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    const int socket = boneWithRole(BoneRole::HipSocket, side);
    EXPECT_TRUE(sameRotation(rig.bone(socket).orientation, rig.bone(socket).restOrientation, 1e-9)) << socket;
  }
}

// Applied as the library applies it: a file of the starter poses' folder is taken as made on the
// sample and carried onto the rig's rest; the same file anywhere else is copied as it is.
TEST_F(SampleTest, AStarterPoseIsCarriedOntoARigOfAnotherRestAndAnyOtherPoseFileIsCopied) {
  std::vector<Model> rigs;
  std::string error;
  ASSERT_TRUE(importOwnRig(gltftest::humanoid(gltftest::mixamoNames), rigs, error)) << error;
  Model& rig = rigs.front();
  const int upperArm = boneWithRole(BoneRole::UpperArm, BodySide::Right);
  bone(upperArm).orientation = unit(bone(upperArm).restOrientation * turnDegrees(xAxis, 70.0));
  const Vector3 sampleWay = (tipPosition(bone(upperArm)) - jointPosition(bone(upperArm))).normalized();
  const std::filesystem::path root =
      std::filesystem::path(testing::TempDir()) / ("starter-poses-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "poses");
  std::filesystem::create_directories(root / "own");
  for (const char* folder : {"poses", "own"}) {
    ASSERT_TRUE(savePoseFile(sample(), (root / folder / "raise.txt").string(), error)) << error;
  }
  session().files.starterPoses = (root / "poses").string();
  session().interaction.currentModel = &rig;

  applyPoseFileEdit(session(), (root / "poses" / "raise.txt").string(), false, false, 1.0);
  const Vector3 rigWay = (tipPosition(rig.bone(upperArm)) - jointPosition(rig.bone(upperArm))).normalized();
  EXPECT_TRUE(nearVector(rigWay, sampleWay, 1e-5));
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    const int socket = boneWithRole(BoneRole::HipSocket, side);
    EXPECT_TRUE(sameRotation(rig.bone(socket).orientation, rig.bone(socket).restOrientation, 1e-5)) << socket;
  }

  applyPoseFileEdit(session(), (root / "own" / "raise.txt").string(), false, false, 1.0);
  EXPECT_TRUE(sameRotation(rig.bone(upperArm).orientation, bone(upperArm).orientation, 1e-5));
  std::filesystem::remove_all(root);
}
