/*
 * Checks the pairing of left and right bones and the mirroring of poses. The table test gives
 * small named models to mirrorPartners and compares partner indices. The sample character tests
 * start from a random pose, note joints or orientations, change the pose in place with
 * mirrorWholePose or copySideToPartners, and compare the outcome with the noted values, reflected
 * in the plane x = 0 where a side has changed over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "posing/PoseMirror.h"
#include "posing/PosingFixture.h"
#include "tools/SampleCharacter.h"

namespace {

Vector3 reflected(const Vector3& p) { return {-p.x, p.y, p.z}; }

// The name with its l_ and r_ prefix swapped (case kept); other names as they are.
std::string otherSideName(const std::string& name) {
  // Only the first letter changes, so the side has to be named by a prefix: L_arm becomes R_arm.
  std::string swapped = name;
  if (sideOf(name) == BodySide::Left) swapped[0] = name[0] == 'l' ? 'r' : 'R';
  if (sideOf(name) == BodySide::Right) swapped[0] = name[0] == 'r' ? 'l' : 'L';
  return swapped;
}

int boneNamed(const Model& model, const std::string& name) {
  for (int i = 0; i < model.boneCount(); ++i) {
    if (model.bone(i).name == name) return i;
  }
  return -1;
}

// Bone 0 is the root and the others hang from it. Roles may be fewer than names, and the remaining
// bones keep the role they were built with, but not more, since they index the same bones.
Model namedModel(const std::vector<std::string>& names, const std::vector<std::string>& roles = {}) {
  Model model;
  std::vector<BoneSpec> specs{{-1, 0.0}};
  for (size_t i = 1; i < names.size(); ++i) specs.push_back({0, 5.0});
  buildModel(model, specs);
  for (size_t i = 0; i < names.size(); ++i) model.bones[i].name = names[i];
  for (size_t i = 0; i < roles.size(); ++i) model.bones[i].role = roles[i];
  return model;
}

struct PartnerCase {
  const char* name;
  std::vector<std::string> bones;
  // partners[i] is the bone expected opposite bone i; a bone's own index means it has none.
  std::vector<int> partners;
  std::vector<std::string> roles = {};
};

// By name, a pair needs the same rest and the same way of naming the side. Of two left twins the
// first in bone order takes the only right one: l_arm (1) pairs with r_arm (3), and L_ARM (2)
// keeps its own index. In the last row the names name no side, so the roles l_index2 and r_index2
// pair bones 1 and 3.
const PartnerCase partnerCases[] = {
    {"SidesPairByTheRestOfTheName", {"root", "l_hand", "r_foot", "r_hand", "l_foot"}, {0, 3, 4, 1, 2}},
    {"LetterCaseIgnored", {"root", "L_Hand", "r_HAND"}, {0, 2, 1}},
    {"BoneWithoutPartnerIsItsOwn", {"root", "l_hand", "r_hands", "l_", "left_hand", "lx_hand"}, {0, 1, 2, 3, 4, 5}},
    {"EmptyRestPairs", {"r_", "l_"}, {1, 0}},
    {"SecondLeftTwinStaysAlone", {"root", "l_arm", "L_ARM", "r_arm"}, {0, 3, 2, 1}},
    {"TwoRightTwinsPairWithTwoLeftOnes", {"r_a", "R_A", "l_a", "L_a"}, {2, 3, 0, 1}},
    {"DotAndUnderscoreSuffixes", {"Index1.R", "index1.l", "thumb_r", "Thumb_L", "toe.x", "a_l"}, {1, 0, 3, 2, 4, 5}},
    {"LeftAndRightWords",
     {"mixamorig:LeftHandIndex1", "mixamorig:RightHandIndex1", "leftEye", "RIGHTEYE", "Bright", "Leftover"},
     {1, 0, 3, 2, 4, 5}},
    {"FamiliesDoNotMix", {"l_eye", "eye.R", "LeftEye", "eye_r"}, {0, 1, 2, 3}},
    {"FingersPairByRoleWhenTheirNamesNameNoSide",
     {"root", "finger_a", "finger_b", "finger_c"},
     {0, 3, 2, 1},
     {"", "l_index2", "l_thumb1", "r_index2"}},
};

class MirrorPartners : public PosingTest, public ::testing::WithParamInterface<PartnerCase> {};

TEST_P(MirrorPartners, PairEachSideOnceBothWays) {
  const Model named = namedModel(GetParam().bones, GetParam().roles);
  const std::vector<int> partners = mirrorPartners(named);
  EXPECT_EQ(partners, GetParam().partners);
  // Following the partner twice must lead back, which fails as soon as two bones claim the same
  // one.
  for (size_t i = 0; i < partners.size(); ++i)
    EXPECT_EQ(partners[static_cast<size_t>(partners[i])], static_cast<int>(i));
}

INSTANTIATE_TEST_SUITE_P(Cases, MirrorPartners, ::testing::ValuesIn(partnerCases), caseName<PartnerCase>);

// The sample character in a random pose (no textures, no GL).
class SampleMirror : public PosingTest {
 protected:
  void SetUp() override {
    PosingTest::SetUp();
    std::string error;
    ASSERT_TRUE(buildSceneModel(sample, writeArchive(sampleCharacter()), error)) << error;
    // The fixed seed gives the same pose on each run, so a failure can be repeated.
    std::mt19937 random(4242u);
    std::uniform_real_distribution<double> component(-1.0, 1.0);
    for (Bone& bone : body().bones)
      bone.orientation = unit({component(random), component(random), component(random), component(random)});
  }

  Model& body() { return sample.front(); }

  std::vector<Vector3> joints() {
    std::vector<Vector3> positions;
    for (const Bone& bone : body().bones) positions.push_back(tipPosition(bone));
    return positions;
  }

  std::vector<Model> sample;
};

TEST_F(SampleMirror, MirroredJointsAreTheReflectedJointsOfTheOtherSide) {
  const std::vector<Vector3> before = joints();
  mirrorWholePose(body());
  const std::vector<Vector3> after = joints();
  int paired = 0;
  for (int i = 0; i < body().boneCount(); ++i) {
    const std::string& name = body().bone(i).name;
    // A bone of the middle is its own partner here, so it must land on its own reflection.
    const int partner = boneNamed(body(), otherSideName(name));
    ASSERT_GE(partner, 0) << name << " has no bone on the other side";
    // Both bones of a pair count, so ten pairs give 20.
    if (partner != i) ++paired;
    EXPECT_TRUE(nearVector(after[static_cast<size_t>(i)], reflected(before[static_cast<size_t>(partner)]), 1e-9))
        << name;
  }
  EXPECT_EQ(paired, 20);  // arms and legs, five bones a side each
}

TEST_F(SampleMirror, MirroringTwiceGivesThePoseBackExactly) {
  std::vector<Quaternion> before;
  for (const Bone& bone : body().bones) before.push_back(bone.orientation);
  mirrorWholePose(body());
  mirrorWholePose(body());
  for (size_t i = 0; i < before.size(); ++i) {
    // Nothing is allowed for rounding, not even a changed sign of zero.
    EXPECT_EQ(std::memcmp(&before[i], &body().bones[i].orientation, sizeof(Quaternion)), 0) << body().bones[i].name;
  }
}

// With the middle of the body turned only about x (its own mirror image), copying one side
// makes the other its reflection and leaves the copied side where it was.
TEST_F(SampleMirror, CopiedSideIsReflectedOntoTheOtherAndStaysItself) {
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    for (Bone& bone : body().bones) {
      // Reflection in x keeps x and w of a quaternion and negates y and z, so with those two at
      // zero the middle is unchanged. Otherwise the sides would hang from a middle that is not
      // symmetric, and their joints would not be reflections.
      if (sideOf(bone.name) == BodySide::Middle)
        bone.orientation = Quaternion(bone.orientation.x, 0.0, 0.0, bone.orientation.w);
    }
    const std::vector<Vector3> before = joints();
    copySideToPartners(body(), side);
    const std::vector<Vector3> after = joints();
    for (int i = 0; i < body().boneCount(); ++i) {
      const std::string& name = body().bone(i).name;
      const size_t at = static_cast<size_t>(i);
      if (sideOf(name) == side || sideOf(name) == BodySide::Middle) {
        // The copied side and the middle may not move at all, while the other side gets room for
        // rounding.
        EXPECT_TRUE(nearVector(after[at], before[at], 0.0)) << name;
      } else {
        const size_t partner = static_cast<size_t>(boneNamed(body(), otherSideName(name)));
        EXPECT_TRUE(nearVector(after[at], reflected(before[partner]), 1e-9)) << name;
      }
    }
  }
}

TEST_F(SampleMirror, CopyingNoSideChangesNothing) {
  std::vector<Quaternion> before;
  for (const Bone& bone : body().bones) before.push_back(bone.orientation);
  // Middle names no side to copy from, so each orientation must stay equal in value.
  copySideToPartners(body(), BodySide::Middle);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(nearQuaternion(body().bones[i].orientation, before[i], 0.0));
}

}  // namespace
