/*
 * Ties the table of the sample's rest orientations to the sample character, then checks what that
 * rest does when a saved pose is applied to another rig. The second test raises an arm, saves the
 * pose with and without rest lines, and applies both files in turn to an imported humanoid.
 */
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
    // Bones are matched by index and compared exactly, so the table has to change whenever the
    // sample's rest does.
    const Quaternion& q = sample().bones[b].restOrientation;
    EXPECT_EQ(q.x, sampleRest[b].x) << b;
    EXPECT_EQ(q.y, sampleRest[b].y) << b;
    EXPECT_EQ(q.z, sampleRest[b].z) << b;
    EXPECT_EQ(q.w, sampleRest[b].w) << b;
  }
  EXPECT_TRUE(restsAsTheSample(sample()));
}

// A pose of the sample saved with the sample's rest lines, as the starter poses are, is carried
// onto the rig's rest from whatever folder it is applied; the same pose without them is copied.
TEST_F(SampleTest, APoseWithTheSamplesRestIsCarriedOntoARigOfAnotherRestAndOneWithoutIsCopied) {
  std::vector<Model> rigs;
  std::string error;
  ASSERT_TRUE(importOwnRig(gltftest::humanoid(gltftest::mixamoNames), rigs, error)) << error;
  Model& rig = rigs.front();
  // One index serves both the sample and the rig, as the two share the same bone order.
  const int upperArm = boneWithRole(BoneRole::UpperArm, BodySide::Right);
  bone(upperArm).orientation = unit(bone(upperArm).restOrientation * turnDegrees(xAxis, 70.0));
  const Vector3 sampleWay = (tipPosition(bone(upperArm)) - jointPosition(bone(upperArm))).normalized();
  const std::filesystem::path root =
      std::filesystem::path(testing::TempDir()) / ("starter-poses-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  ASSERT_TRUE(savePoseFile(sample(), (root / "raise.txt").string(), error, RestLines::Written)) << error;
  ASSERT_TRUE(savePoseFile(sample(), (root / "plain.txt").string(), error)) << error;
  session().interaction.currentModel = &rig;

  applyPoseFileEdit(session(), (root / "raise.txt").string(), false, false, 1.0);
  const Vector3 rigWay = (tipPosition(rig.bone(upperArm)) - jointPosition(rig.bone(upperArm))).normalized();
  // Carried over means the arm points the same way in the model's frame, whatever its local
  // orientation.
  EXPECT_TRUE(nearVector(rigWay, sampleWay, 1e-5));
  // The hip sockets were not posed, so they must stay at the rig's own rest instead of taking the
  // sample's.
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    const int socket = boneWithRole(BoneRole::HipSocket, side);
    EXPECT_TRUE(sameRotation(rig.bone(socket).orientation, rig.bone(socket).restOrientation, 1e-5)) << socket;
  }

  applyPoseFileEdit(session(), (root / "plain.txt").string(), false, false, 1.0);
  // Without rest lines the local orientation itself is copied, replacing the first file's result.
  EXPECT_TRUE(sameRotation(rig.bone(upperArm).orientation, bone(upperArm).orientation, 1e-5));
  std::filesystem::remove_all(root);
}
