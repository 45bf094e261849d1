/*
 * Poses a small human character, saves the pose to a file with the rest turns of its bones, and
 * reads it onto a character that rests differently. The file's turns are relative to the parent
 * bone, so copied as they stand they would point the limbs elsewhere; the tests compare bone
 * directions in the scene instead. Control runs from buildCharacter, which fixes the rest, through
 * pose to carry, which saves, reads and then adapts, in that order. Other cases cover equal rests,
 * files without rest lines, bones matched by role or by nothing, and which models write rest
 * lines.
 */
#include "posing/PoseAcrossRests.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/BoneNames.h"
#include "model/BoneRoles.h"
#include "actions/PoseFileApply.h"
#include "actions/PoseLibrary.h"
#include "model/PoseFile.h"
#include "posing/PosingFixture.h"
#include "posing/RestRigs.h"
#include "posing/SampleRest.h"
#include "posing/SampleFixture.h"
#include "state/InteractionState.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

// A human character resting as the rig does, every bone limbLength long, with one finger bone
// on the left hand that rests bent fingerBend degrees off the hand.
struct RigCharacter {
  // Points into restRigs and owns nothing, so a RigCharacter can be copied freely.
  const Rig* rig;
  double limbLength;
  double fingerBend;
};

// The finger follows the human bones, so its index is one past the end of tables such as boneRoles
// and boneNames.
constexpr int fingerIndex = humanBoneCount;

void buildCharacter(Model& model, const RigCharacter& character) {
  // The rig's rest is given in world turns, while a BoneSpec takes each bone's turn relative to
  // its parent.
  const HumanTurns rest = localFrom(restWorld(*character.rig));
  std::vector<BoneSpec> specs;
  for (size_t b = 0; b < humanBoneCount; ++b) specs.push_back({boneRoles[b].parent, character.limbLength, rest[b]});
  const int hand = boneWithRole(BoneRole::Hand, BodySide::Left);
  // Pushed last so that it lands at fingerIndex. With limbLength 1.4 the finger is 0.42 long.
  specs.push_back({hand, 0.3 * character.limbLength, turnDegrees(xAxis, character.fingerBend)});
  buildModel(model, specs);
  // Name and role start out equal; the tests that need them to differ rename bones afterwards.
  for (size_t b = 0; b < humanBoneCount; ++b) model.bones[b].name = model.bones[b].role = boneNames[b];
  model.bone(fingerIndex).name = model.bone(fingerIndex).role = "l_index1";
  // The built orientation becomes the rest, so this has to run before pose changes the
  // orientations.
  for (Bone& bone : model.bones) bone.restOrientation = bone.orientation;
}

// The rig's pose on the character's 32 bones, and its finger curled 50 degrees from its rest.
void pose(Model& model) {
  // Starts from the rest turns, not the current ones, so posing a model twice gives the same pose.
  HumanTurns rest;
  for (size_t b = 0; b < humanBoneCount; ++b) rest[b] = model.bones[b].restOrientation;
  const HumanTurns turns = posed(rest);
  for (size_t b = 0; b < humanBoneCount; ++b) model.bones[b].orientation = turns[b];
  Bone& finger = model.bone(fingerIndex);
  // The curl goes on the right, about the finger's own x axis, and adds to its rest bend about the
  // same axis: a finger resting at 30 degrees ends 80 off the hand, one resting at -20 ends 30 off
  // it.
  finger.orientation = unit(finger.restOrientation * turnDegrees(xAxis, 50.0));
}

// A bone runs along its own z axis, so this is where it points in the scene, whatever its length.
Vector3 direction(const Bone& bone) { return unit(bone.worldOrientation()).rotate(zAxis); }

// Whether bone b must point as the source's bone does. The finger's index is tested first, which
// keeps boneRoles from being read past its end.
bool points(size_t b) { return b >= humanBoneCount || pointsAsTheSource(boneRoles[b].role); }

class PoseFileAcrossRests : public PosingTest {
 protected:
  void SetUp() override {
    PosingTest::SetUp();
    // The process id keeps test processes running at the same time out of each other's folder.
    folder = std::filesystem::path(testing::TempDir()) / ("pose-across-rests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    PosingTest::TearDown();
  }

  // Saves the source's pose as a pose save of the program does and reads it onto the target
  // as a pose load does.
  void carry(const Model& source, Model& target) {
    const std::string path = (folder / "pose.txt").string();
    std::string error;
    ASSERT_TRUE(savePoseFile(source, path, error, restLinesFor(source))) << error;
    PoseFileRest fileRest;
    // After this the target holds turns relative to the source's rest, and fileRest the rests the
    // file gave. carryAcrossRests needs both, so it comes second.
    ASSERT_EQ(readPoseFile(target, path, error, nullptr, &fileRest), FileReadResult::Read) << error;
    carryAcrossRests(target, fileRest);
    saved = readWholeFile(path);
  }

  std::filesystem::path folder;
  // The text of the file carry last wrote, for tests that search it or read it again.
  std::string saved;
};

}  // namespace

TEST_F(PoseFileAcrossRests, EachSegmentPointsAsTheSavedOneWithTheLoadingCharactersLengths) {
  const RigCharacter tPose{&restRigs[0], 1.0, 0.0};
  const RigCharacter others[] = {{&restRigs[1], 1.4, 30.0}, {&restRigs[2], 0.7, -20.0}};
  for (const RigCharacter& other : others) {
    // Both ways round, so each rest serves once as the saved one and once as the loading one.
    for (const auto& [from, onto] : {std::pair{tPose, other}, std::pair{other, tPose}}) {
      Model source;
      Model target;
      buildCharacter(source, from);
      buildCharacter(target, onto);
      pose(source);
      carry(source, target);
      for (size_t b = 0; b < target.bones.size(); ++b) {
        const Bone& bone = target.bones[b];
        ASSERT_TRUE(finiteUnit(bone.orientation, 1e-9)) << b;
        // Only turns may come over: a target with limbs of 1.4 keeps them though the source's are
        // 1.0.
        EXPECT_NEAR((tipPosition(bone) - jointPosition(bone)).length(), bone.length, 1e-12) << b;
        // Six decimals in the file leave the directions a few millionths apart.
        if (points(b)) {
          EXPECT_TRUE(nearVector(direction(bone), direction(source.bones[b]), 2e-5)) << from.rig->name << b;
        }
      }
    }
  }
}

TEST_F(PoseFileAcrossRests, OntoTheSameRestThePoseIsReadAsAPlainFileReadsIt) {
  const RigCharacter leaning{&restRigs[2], 1.0, 10.0};
  Model source;
  Model target;
  Model plain;
  buildCharacter(source, leaning);
  buildCharacter(target, leaning);
  buildCharacter(plain, leaning);
  pose(source);
  carry(source, target);
  // Shows that the file does carry rest lines, so the equality below comes from the rests matching
  // and not from their absence.
  ASSERT_NE(saved.find(" @rest l_index1 l_index1\n"), std::string::npos);
  plain.readPose(saved);
  for (size_t b = 0; b < target.bones.size(); ++b) {
    // Compared exactly, with no tolerance: between equal rests the carry may not even round a
    // component.
    EXPECT_EQ(target.bones[b].orientation.x, plain.bones[b].orientation.x) << b;
    EXPECT_EQ(target.bones[b].orientation.y, plain.bones[b].orientation.y) << b;
    EXPECT_EQ(target.bones[b].orientation.z, plain.bones[b].orientation.z) << b;
    EXPECT_EQ(target.bones[b].orientation.w, plain.bones[b].orientation.w) << b;
  }
}

TEST_F(PoseFileAcrossRests, AFileWithoutRestLinesIsCopied) {
  Model source;
  Model target;
  buildCharacter(source, {&restRigs[0], 1.0, 0.0});
  buildCharacter(target, {&restRigs[1], 1.4, 30.0});
  pose(source);
  std::string error;
  const std::string path = (folder / "plain.txt").string();
  // Without the last argument no rest lines are written, which the empty fileRest entries below
  // confirm.
  ASSERT_TRUE(savePoseFile(source, path, error)) << error;
  PoseFileRest fileRest;
  ASSERT_EQ(readPoseFile(target, path, error, nullptr, &fileRest), FileReadResult::Read) << error;
  for (const std::optional<Quaternion>& rest : fileRest) EXPECT_FALSE(rest.has_value());
  carryAcrossRests(target, fileRest);
  // The turns relative to the parent are compared here, not the directions, since the rests differ
  // and nothing is adapted. Rounding to six decimals shifts a component by at most 5e-7.
  for (size_t b = 0; b < target.bones.size(); ++b)
    EXPECT_TRUE(nearQuaternion(target.bones[b].orientation, source.bones[b].orientation, 5e-7)) << b;
}

// The saved character's bones named otherwise than the loading one's, with the same roles.
TEST_F(PoseFileAcrossRests, BonesOfOtherNamesGoAlongByTheirRoles) {
  Model source;
  Model target;
  buildCharacter(source, {&restRigs[0], 1.0, 0.0});
  buildCharacter(target, {&restRigs[1], 1.4, 30.0});
  // No name in the file now matches the target's, which leaves the roles as the only link.
  for (Bone& bone : source.bones) bone.name = "rig:" + bone.role;
  pose(source);
  carry(source, target);
  ASSERT_NE(saved.find(" @rest rig:l_index1 l_index1\n"), std::string::npos);
  for (size_t b = 0; b < target.bones.size(); ++b) {
    if (points(b)) {
      EXPECT_TRUE(nearVector(direction(target.bones[b]), direction(source.bones[b]), 2e-5)) << b;
    }
  }
}

TEST_F(PoseFileAcrossRests, BonesTheFileNamesButTheModelLacksAreSkipped) {
  Model source;
  Model target;
  buildCharacter(source, {&restRigs[1], 1.0, 30.0});
  buildCharacter(target, {&restRigs[0], 1.0, 0.0});
  // Both name and role change, so neither can lead the file's finger to the target's.
  source.bone(fingerIndex).name = source.bone(fingerIndex).role = "l_extra";
  pose(source);
  const Quaternion fingerBefore = target.bone(fingerIndex).orientation;
  carry(source, target);
  EXPECT_TRUE(sameRotation(target.bone(fingerIndex).orientation, fingerBefore, 1e-9));
  // The arm shows that the unmatched finger did not stop the other bones from being carried.
  const auto arm = static_cast<size_t>(boneWithRole(BoneRole::UpperArm, BodySide::Left));
  EXPECT_TRUE(nearVector(direction(target.bones[arm]), direction(source.bones[arm]), 2e-5));
}

TEST_F(SampleTest, TheSamplesPoseFileIsTheBoneLinesAlone) {
  EXPECT_EQ(restLinesFor(sample()), RestLines::Omitted);
  // Turns one bone away from its rest, so that the files compared hold more than the rest pose.
  bone(12).orientation = unit(bone(12).orientation * turnDegrees(xAxis, 35.0));
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / ("sample-pose-file-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::string error;
  ASSERT_TRUE(savePoseFile(sample(), (folder / "saved.txt").string(), error, restLinesFor(sample()))) << error;
  std::FILE* plain = std::fopen((folder / "plain.txt").c_str(), "w");
  ASSERT_NE(plain, nullptr);
  ASSERT_TRUE(sample().writePose(plain));
  // Closing flushes the buffered text, which must reach the disk before the file is read back.
  std::fclose(plain);
  const std::string saved = readWholeFile(folder / "saved.txt");
  EXPECT_EQ(saved, readWholeFile(folder / "plain.txt"));
  EXPECT_EQ(saved.find("@rest"), std::string::npos);
  std::filesystem::remove_all(folder);
}

TEST(PoseFileRestLines, OnlyAHumanCharacterRestingOtherwiseThanTheSampleSavesThem) {
  Model human;
  buildCharacter(human, {&restRigs[1], 1.0, 0.0});
  EXPECT_EQ(restLinesFor(human), RestLines::Written);
  Model sampleRested;
  buildCharacter(sampleRested, {&restRigs[1], 1.0, 0.0});
  // Only the rests are replaced; the orientations remain the rig's. The choice therefore depends
  // on how the model rests, not on its current pose.
  for (size_t b = 0; b < humanBoneCount; ++b) sampleRested.bones[b].restOrientation = sampleRest[b];
  EXPECT_EQ(restLinesFor(sampleRested), RestLines::Omitted);
  Model chain;
  // Two bones are no human character, so even a turned rest writes no lines.
  buildModel(chain, {{-1, 1.0, turnDegrees(xAxis, 30.0)}, {0, 1.0, turnDegrees(yAxis, 20.0)}});
  chain.bone(1).restOrientation = chain.bone(1).orientation;
  EXPECT_EQ(restLinesFor(chain), RestLines::Omitted);
}

// A pose saved on an imported rig whose bones have the sample's names but another rest, applied
// to the sample as a replay's apply and the library apply it: the arm points as the saved one
// and the sample's hips keep their own rest shape.
TEST_F(SampleTest, AnAppliedPoseFileWithRestLinesIsCarriedOntoTheModelsRest) {
  std::vector<Model> rigs;
  std::string error;
  ASSERT_TRUE(importOwnRig(gltftest::humanoid(gltftest::mixamoNames), rigs, error)) << error;
  Model& rig = rigs.front();
  // With equal names the bones match directly, and only the rests set the two models apart.
  for (size_t b = 0; b < humanBoneCount; ++b) rig.bones[b].name = sample().bones[b].name;
  const int upperArm = boneWithRole(BoneRole::UpperArm, BodySide::Right);
  Bone& raised = rig.bone(upperArm);
  raised.orientation = unit(raised.restOrientation * turnDegrees(xAxis, 70.0));
  // Taken as a unit vector, because the rig's arm and the sample's may differ in length.
  const Vector3 savedWay = (tipPosition(raised) - jointPosition(raised)).normalized();
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / ("applied-across-rests-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "raise.txt").string();
  ASSERT_EQ(restLinesFor(rig), RestLines::Written);
  ASSERT_TRUE(savePoseFile(rig, path, error, restLinesFor(rig))) << error;

  const LibraryFilePose shown = libraryFilePose(sample(), path);
  ASSERT_TRUE(usable(shown));
  // The edit acts on the session's current model, so the sample has to be set before applying.
  session().interaction.currentModel = &sample();
  applyPoseFileEdit(session(), path, false, false, 1.0);
  const Bone& carried = bone(upperArm);
  EXPECT_TRUE(nearVector((tipPosition(carried) - jointPosition(carried)).normalized(), savedWay, 2e-5));
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    const int socket = boneWithRole(BoneRole::HipSocket, side);
    // The rig's sockets were left at rest, so the sample's must come out at the sample's own rest
    // turn, not the rig's.
    EXPECT_TRUE(sameRotation(bone(socket).orientation, bone(socket).restOrientation, 1e-5)) << socket;
  }
  // The library's pose, worked out before the edit, must agree with what the edit left on the
  // sample, bone by bone.
  for (size_t b = 0; b < humanBoneCount; ++b)
    EXPECT_TRUE(sameRotation(shown.orientations[b], sample().bones[b].orientation, 1e-12)) << b;
  std::filesystem::remove_all(folder);
}
