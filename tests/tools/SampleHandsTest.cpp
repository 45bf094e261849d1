#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "math/Matrix4.h"
#include "math/Vector3.h"
#include "model/ArchiveCheck.h"
#include "model/BoneFrames.h"
#include "model/BoneRoles.h"
#include "model/FingerRoles.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "tools/SampleCharacter.h"

namespace {

// The hands sample's description, its archive and the model built from it, made once.
struct HandsFixture {
  ArchiveDescription description = sampleCharacterWithHands();
  ArchiveLayout layout;
  std::vector<uint8_t> bytes = writeArchive(description, layout);
  std::vector<Model> models;
  std::string checkError;
  std::string buildError;
  bool checked = checkArchive(bytes.data(), bytes.size(), checkError);
  bool built = buildSceneModel(models, bytes, buildError);

  const Model& model() const { return models.front(); }
};

const HandsFixture& hands() {
  static const HandsFixture fixture;
  return fixture;
}

class SampleHands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(hands().bytes.empty()) << hands().layout.refusal;
    ASSERT_TRUE(hands().checked) << hands().checkError;
    ASSERT_TRUE(hands().built) << hands().buildError;
    ASSERT_EQ(hands().models.size(), 1u);
  }
};

constexpr int fingerBoneCount = 2 * fingerCount * fingerJointCount;

// The index the hands sample gives a finger joint: the left hand's fifteen, then the right's.
int sampleFingerIndex(BodySide side, int finger, int joint) {
  return humanBoneCount + (side == BodySide::Right ? fingerCount * fingerJointCount : 0) + finger * fingerJointCount +
         joint;
}

// The bind-pose frame of every bone of the hands sample, by index, as the drawing walk places
// it: scene coordinates, +x the character's left, +y down, -z its front.
const std::vector<Matrix4>& frames() {
  static const std::vector<Matrix4> all = [] {
    const Model& model = hands().model();
    std::vector<Matrix4> found(static_cast<size_t>(model.boneCount()));
    visitBoneFrames(model, [&](const Bone& bone, const Matrix4& frame) {
      found[static_cast<size_t>(&bone - model.bones.data())] = frame;
    });
    return found;
  }();
  return all;
}

Vector3 at(int bone, const Vector3& local) {
  const Vector4 p = transformPoint(frames()[static_cast<size_t>(bone)], local.x, local.y, local.z);
  return {p.x, p.y, p.z};
}
Vector3 joint(int bone) { return at(bone, {}); }
Vector3 tip(int bone) { return at(bone, {0.0, 0.0, hands().model().bone(bone).length}); }

// FNV-1a, 64 bits: enough to tell one byte changed.
uint64_t digest(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
  return hash;
}

TEST(PlainSample, StaysByteForByteTheArchiveUsersHave) {
  const std::vector<uint8_t> bytes = writeArchive(sampleCharacter());
  EXPECT_EQ(bytes.size(), 75819u);
  EXPECT_EQ(digest(bytes), 0x0304d13adc3aa88bu);
}

TEST_F(SampleHands, HasThirtyFingerBonesNamedByRoleEachUnderItsFingersPreviousJoint) {
  const Model& model = hands().model();
  ASSERT_EQ(model.boneCount(), humanBoneCount + fingerBoneCount);
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    for (int finger = 0; finger < fingerCount; ++finger) {
      for (int joint = 0; joint < fingerJointCount; ++joint) {
        const int index = sampleFingerIndex(side, finger, joint);
        const BoneDescription& bone = hands().description.bones[static_cast<size_t>(index)];
        const std::string role = fingerRoleName(side, static_cast<Finger>(finger), joint);
        EXPECT_EQ(bone.role, role) << index;
        EXPECT_EQ(bone.name, role) << index;
        const int parent = joint == 0 ? boneWithRole(BoneRole::Hand, side) : index - 1;
        EXPECT_EQ(bone.parent, parent) << role;
        // As the archive gives it back.
        const Bone& built = model.bone(index);
        EXPECT_EQ(built.name, role);
        EXPECT_EQ(built.role, role);
        ASSERT_NE(built.parent, nullptr) << role;
        EXPECT_EQ(built.parent, &model.bone(parent)) << role;
        ASSERT_TRUE(built.jointOffset.has_value()) << role;
        EXPECT_EQ(built.jointOffset->x, bone.jointOffset[0]) << role;
        EXPECT_EQ(built.jointOffset->y, bone.jointOffset[1]) << role;
        EXPECT_EQ(built.jointOffset->z, bone.jointOffset[2]) << role;
        EXPECT_GT(bone.length, 2) << role;
      }
    }
  }
}

TEST_F(SampleHands, KeepsTheBodyOfThePlainSample) {
  const ArchiveDescription plain = sampleCharacter();
  for (int i = 0; i < humanBoneCount; ++i) {
    const BoneDescription& a = plain.bones[static_cast<size_t>(i)];
    const BoneDescription& b = hands().description.bones[static_cast<size_t>(i)];
    EXPECT_EQ(a.parent, b.parent) << i;
    EXPECT_EQ(a.bindAngles, b.bindAngles) << i;
    if (boneRoles[static_cast<size_t>(i)].role == BoneRole::Hand) continue;
    EXPECT_EQ(a.length, b.length) << i;
    EXPECT_EQ(a.vertices.size(), b.vertices.size()) << i;
    EXPECT_EQ(a.groups.size(), b.groups.size()) << i;
  }
  EXPECT_EQ(plain.image, hands().description.image);
  EXPECT_EQ(plain.palettes, hands().description.palettes);
}

TEST_F(SampleHands, RelaxedFingersHangBelowTheWristCurledTowardsTheBody) {
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    const Vector3 wrist = joint(boneWithRole(BoneRole::Hand, side));
    const Vector3 handAxis = (tip(boneWithRole(BoneRole::Hand, side)) - wrist).normalized();
    double indexKnuckleFront = 0.0;
    for (int finger = 0; finger < fingerCount; ++finger) {
      const int first = sampleFingerIndex(side, finger, 0);
      const Vector3 knuckle = joint(first);
      const Vector3 fingertip = tip(first + fingerJointCount - 1);
      const std::string name = fingerRoleName(side, static_cast<Finger>(finger), 0);
      EXPECT_GT(fingertip.y, wrist.y + 10.0) << name;  // below the wrist
      EXPECT_GT((fingertip - wrist).dot(handAxis), (knuckle - wrist).dot(handAxis) + 5.0) << name;
      // The palm faces the thigh: a curl brings the fingertip nearer the body's middle.
      EXPECT_LT(std::abs(fingertip.x), std::abs(knuckle.x) - 1.0) << name;
      if (static_cast<Finger>(finger) == Finger::Index) indexKnuckleFront = knuckle.z;
    }
    // The thumb stands out in front of the fingers, not across them.
    const Vector3 thumbTip = tip(sampleFingerIndex(side, 0, fingerJointCount - 1));
    EXPECT_LT(thumbTip.z, indexKnuckleFront - 3.0);
  }
}

TEST_F(SampleHands, EveryFingerBoneHasAPartThatHugsItsBone) {
  for (int index = humanBoneCount; index < hands().model().boneCount(); ++index) {
    const Bone& bone = hands().model().bone(index);
    EXPECT_GE(bone.primitives.size(), 20u) << bone.name;
    // Within a finger's thickness of the segment from the joint to the tip (the thumb's first
    // bone carries the ball of the thumb, fuller).
    const double reach = bone.role.ends_with("thumb1") ? 7.0 : 4.5;
    double lowest = 0.0;
    double highest = 0.0;
    for (const MeshVertex& v : bone.vertices) {
      const double along = std::clamp(1.0 * v.z, 0.0, bone.length);
      EXPECT_LT(std::hypot(v.x, v.y, v.z - along), reach) << bone.name;
      lowest = std::min(lowest, 1.0 * v.z);
      highest = std::max(highest, 1.0 * v.z);
    }
    // Domes round the joint and, but for a fingertip, the far joint, so a bent finger shows
    // no gap.
    EXPECT_LE(lowest, -1.0) << bone.name;
    if (!bone.children.empty()) {
      EXPECT_GE(highest, bone.length + 1.0) << bone.name;
    }
  }
}

TEST_F(SampleHands, MirrorsLeftAndRight) {
  for (int finger = 0; finger < fingerCount; ++finger) {
    for (int joint = 0; joint < fingerJointCount; ++joint) {
      const Vector3 l = tip(sampleFingerIndex(BodySide::Left, finger, joint));
      const Vector3 r = tip(sampleFingerIndex(BodySide::Right, finger, joint));
      EXPECT_NEAR(l.x, -r.x, 0.5) << finger << " " << joint;
      EXPECT_NEAR(l.y, r.y, 0.5) << finger << " " << joint;
      EXPECT_NEAR(l.z, r.z, 0.5) << finger << " " << joint;
    }
  }
}

}  // namespace
