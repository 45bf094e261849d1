/*
 * Checks that motions written as BVH come back as they were, both through the program's own reader
 * and through three.js. Random keys on the sample model are turned into text with one frame every
 * 1/30 s, parsed, and turned back into keys or compared pose by pose. Other tests cover the joints
 * and offsets in the text and the motions that must be refused before a file is made. The keys
 * have to lie on whole frames, or the file could not hold their exact times.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "motion/BvhRead.h"
#include "motion/BvhWrite.h"
#include "motion/MotionFixture.h"
#include "motion/MotionImport.h"
#include "support/NodeScript.h"

namespace {

// Keys on the sample at 0, 0.5 and 1.2 s (whole frames), every bone turned at random, one
// bone at each key straight up against its parent (the angles' gimbal lock), the model moved.
PoseKeys randomKeys() {
  // The seed is fixed, so a failure can be repeated.
  std::mt19937 random(20);
  std::normal_distribution<double> normal;
  PoseKeys keys;
  int lockedBone = 3;
  for (const double time : {0.0, 0.5, 1.2}) {
    std::vector<Quaternion> pose;
    for (int b = 0; b < sampleModel().boneCount(); ++b) {
      // Four normal values scaled to length 1 give a rotation with no preferred direction.
      Quaternion q(normal(random), normal(random), normal(random), normal(random));
      // With the angles in the order Z, X, Y, a middle turn of 90 degrees makes the outer two act
      // about the same axis, so many pairs of angles give one rotation. The bones hit are 3, 12
      // and 21, one for each key.
      if (b == lockedBone) q = Quaternion::axisAngle({0, 0, 1}, 0.3) * Quaternion::axisAngle({1, 0, 0}, M_PI / 2);
      q.normalize();
      pose.push_back(q);
    }
    lockedBone += 9;
    setKey(keys, time, pose, {normal(random) * 50, normal(random) * 50, normal(random) * 50});
  }
  return keys;
}

// The refusals are for frames, position and joints, and each must come before the file is opened.
TEST(BvhRoundTrip, AMotionTheReaderWouldRefuseIsRefusedAtSavingAndNothingIsWritten) {
  const std::string path = (std::filesystem::path(testing::TempDir()) / "refused.bvh").string();
  const std::vector<Quaternion> pose(32, identity);
  const size_t limit = motionFrameLimit(32);
  struct Case {
    const char* name;
    double lastKey;  // seconds
    Vector3 position;
    std::string reason;
  };
  // Frames count from 0, so a key at limit / 30 seconds falls on frame number limit and needs
  // limit + 1 frames. The time of 1e300 gives a frame count that no integer type holds, so it is
  // expected as 3e+301.
  const Case cases[] = {
      {"one frame too many",
       static_cast<double>(limit) / bvhFramesPerSecond,
       {},
       "the motion's " + std::to_string(limit + 1) +
           " frames (one every 1/30 s up to its last key) are more than a motion "
           "of 32 bones may hold: at most " +
           std::to_string(limit)},
      {"a key far beyond any", 1e300, {}, "the motion's 3e+301 frames"},
      {"placed too far", 1.0, {0, 2e9, 0}, "the model is placed farther than 1000000000 units from the origin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoseKeys keys;
    setKey(keys, 0.0, pose, {});
    setKey(keys, c.lastKey, pose, c.position);
    // A file left by an earlier case or run would make the check for its absence fail.
    std::filesystem::remove(path);
    std::string reason;
    EXPECT_FALSE(writeBvhFile(path, sampleModel(), keys, reason));
    // Only the start of the reason is compared, as long as the case's text.
    EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // 2049 bones, each without children: 4098 joints with their end sites.
  Model wide;
  wide.bones.resize(2049);
  std::string reason;
  EXPECT_FALSE(writeBvhFile(path, wide, PoseKeys{}, reason));
  EXPECT_EQ(reason,
            "the model's 2049 bones and their 2049 end sites are more joints than a BVH file may declare (4096)");
  EXPECT_FALSE(std::filesystem::exists(path));
  // Within the limits, the file is written as bvhText makes it.
  PoseKeys keys = randomKeys();
  ASSERT_TRUE(writeBvhFile(path, sampleModel(), keys, reason)) << reason;
  // Read as binary, so the bytes are compared without any change to line ends.
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bvhText(sampleModel(), keys));
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
// the tests go on with an empty capture.
BvhCapture parsed(const std::string& text) {
  BvhCapture capture;
  std::string error;
  EXPECT_TRUE(parseBvh(text, capture, error)) << error;
  return capture;
}

TEST(BvhRoundTrip, TheProgramsOwnFileReadsBackToTheKeysItWasWrittenFrom) {
  const PoseKeys keys = randomKeys();
  const BvhCapture capture = parsed(bvhText(sampleModel(), keys));
  // The last key is at 1.2 s, frame 36, and frame 0 makes it 37.
  EXPECT_EQ(capture.frameCount, 37u);
  EXPECT_NEAR(capture.frameTime, 1.0 / 30.0, 1e-9);
  ASSERT_TRUE(isOwnSkeleton(capture, sampleModel()));
  PoseKeys read;
  std::string error;
  ASSERT_TRUE(captureKeys(capture, sampleModel(), sampleRest(), {}, read, error)) << error;
  // The 37 frames have to shrink back to the three keys they were made from, not become a key
  // each.
  ASSERT_EQ(read.times.size(), keys.times.size());
  for (size_t k = 0; k < keys.times.size(); ++k) {
    EXPECT_NEAR(read.times[k], keys.times[k], 1e-9);
    EXPECT_NEAR((read.positions[k] - keys.positions[k]).length(), 0.0, 1e-6);
    for (size_t b = 0; b < 32; ++b) {
      const KeyOrientation& got = read.orientations[k * 32 + b];
      const KeyOrientation& want = keys.orientations[k * 32 + b];
      // Rotations are compared, not angles or raw components: q and -q turn alike, and the locked
      // bones have no single set of angles.
      expectSameRotation({got.x, got.y, got.z, got.w}, {want.x, want.y, want.z, want.w}, 1e-6);
    }
  }
}

TEST(BvhRoundTrip, TheFileHasTheBonesAsJointsWithOffsetsFromTheirLengthsAndZxyChannels) {
  const std::string text = bvhText(sampleModel(), {});
  const BvhCapture capture = parsed(text);
  const Model& model = sampleModel();
  // Counts the named joints seen so far. Joints come in the order of the model's bones and an end
  // site follows its own bone, so bone - 1 is the bone it closes.
  size_t bone = 0;
  for (const BvhJoint& joint : capture.joints) {
    if (joint.endSite) {
      const std::string& parent = capture.joints[static_cast<size_t>(joint.parent)].name;
      EXPECT_EQ(joint.offset.z, model.bones[static_cast<size_t>(bone - 1)].length) << parent;
      EXPECT_EQ(model.bones[static_cast<size_t>(bone - 1)].name, parent);
      continue;
    }
    EXPECT_EQ(joint.name, model.bones[bone].name);
    if (bone > 0) {
      // A joint sits at the far end of its parent, so its offset is the parent's length along z;
      // an end site has its own bone's length instead.
      EXPECT_EQ(joint.offset.z, model.bones[bone].parent->length);
    }
    ++bone;
  }
  EXPECT_EQ(bone, 32u);
  EXPECT_NE(text.find("CHANNELS 3 Zrotation Xrotation Yrotation\n"), std::string::npos);
  // No keys: one frame of the model's own pose.
  EXPECT_EQ(capture.frameCount, 1u);
}

// three.js's BVHLoader sees every frame's local turns and the root's travel as the program
// does, in its own axes (y up, facing +z).
TEST(BvhRoundTrip, ThreeJsReadsTheTurnsAndTheTravelAsWritten) {
  if (!nodeAvailable() || threeJsDirectory().empty()) GTEST_SKIP() << "three.js is not installed; run scripts/setup";
  const PoseKeys keys = randomKeys();
  const std::string path = (std::filesystem::path(testing::TempDir()) / "three.bvh").string();
  std::ofstream(path) << bvhText(sampleModel(), keys);
  std::string output;
  ASSERT_TRUE(runNodeScript("read_bvh_three.mjs", {threeJsDirectory(), path}, output)) << output;
  const nlohmann::json read = nlohmann::json::parse(output);
  ASSERT_EQ(read["bones"].size(), 32u + 6u);  // and a bone for each of the six chain ends
  for (const auto& track : read["tracks"]) {
    // A track is named after its bone and the property it moves, so the part before the first dot
    // is the bone.
    const std::string name = track["name"];
    const std::string bone = name.substr(0, name.find('.'));
    int index = -1;
    for (int b = 0; b < 32; ++b) {
      if (sampleModel().bone(b).name == bone) index = b;
    }
    if (index < 0) continue;  // an end site's
    ASSERT_EQ(track["times"].size(), 37u);
    std::vector<Quaternion> pose(32);
    Vector3 position;
    // Frames 0, 15 and 36 are keys, and 7 lies between two of them, which also checks the
    // interpolated frames.
    for (const int frame : {0, 7, 15, 36}) {
      evaluatePose(keys, frame / 30.0, pose, position);
      const auto& v = track["values"];
      if (name.ends_with(".quaternion")) {
        // Only the root needs the change of axes. The other turns are relative to their parents,
        // and the root's change carries down to them.
        const Quaternion want = index == 0 ? bvhFromModel * pose[0] : pose[static_cast<size_t>(index)];
        // The values lie in one flat list, four numbers a frame for turns and three for positions,
        // so frame 7 starts at 28 or 21.
        const size_t at = static_cast<size_t>(frame) * 4;
        expectSameRotation({v[at], v[at + 1], v[at + 2], v[at + 3]}, want, 1e-5);
      } else if (index == 0) {
        const Vector3 want = bvhFromModel.rotate(position);
        const size_t at = static_cast<size_t>(frame) * 3;
        EXPECT_NEAR(double(v[at]), want.x, 1e-5);
        EXPECT_NEAR(double(v[at + 1]), want.y, 1e-5);
        EXPECT_NEAR(double(v[at + 2]), want.z, 1e-5);
      }
    }
  }
}

}  // namespace
