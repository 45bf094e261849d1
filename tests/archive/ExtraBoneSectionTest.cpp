// The extra-bone section: names, roles and joint places of the bones from 32 on, written by
// the archive writer, read by the scene build and refused by the archive check when damaged.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "model/ArchiveCheck.h"
#include "model/BoneNames.h"
#include "model/FingerRoles.h"
#include "model/HumanSkeleton.h"
#include "model/Model.h"
#include "model/ModelArchive.h"
#include "model/SceneBuild.h"
#include "model/TestArchives.h"
#include "support/HandsCharacter.h"
#include "tools/SampleCharacter.h"

namespace {

// A size_t, as it indexes sectionStarts; the expected messages below call it section 3.
constexpr size_t extraSection = extraBoneSectionIndex;

// The reference points into the caller's vector, which must outlive it and not grow. After a
// failed build an empty model is added, so that front() stays valid and the test reports failures
// instead of crashing.
Model& build(std::vector<Model>& models, const std::vector<uint8_t>& bytes) {
  std::string error;
  EXPECT_TRUE(buildSceneModel(models, bytes, error)) << error;
  if (models.empty()) models.emplace_back();
  return models.front();
}

TEST(ExtraBoneSection, TheHandsCharacterLoadsWithItsNamesRolesAndJointPlaces) {
  const ArchiveDescription description = handsCharacter();
  // The 32 body bones plus two hands of five fingers with three bones each: 32 + 30 = 62.
  ASSERT_EQ(description.bones.size(), 62u);
  std::vector<Model> models;
  const Model& model = build(models, writeArchive(description));
  ASSERT_EQ(model.boneCount(), 62);
  EXPECT_TRUE(hasHumanSkeleton(model));
  for (int i = 0; i < humanBoneCount; ++i) {
    EXPECT_EQ(model.bone(i).name, boneNames[static_cast<size_t>(i)]);
    // Body bones get their role from their place in the skeleton, equal to their name, and carry
    // no joint offset; the bones after them take all three from the section.
    EXPECT_EQ(model.bone(i).role, model.bone(i).name) << i;
    EXPECT_FALSE(model.bone(i).jointOffset) << i;
  }
  for (size_t i = humanBoneCount; i < description.bones.size(); ++i) {
    SCOPED_TRACE("bone " + std::to_string(i));
    const BoneDescription& expected = description.bones[i];
    const Bone& bone = model.bones[i];
    EXPECT_EQ(bone.name, expected.name);
    EXPECT_EQ(bone.role, expected.role);
    // An assertion, because the lines below dereference the optional.
    ASSERT_TRUE(bone.jointOffset);
    EXPECT_EQ(bone.jointOffset->x, expected.jointOffset[0]);
    EXPECT_EQ(bone.jointOffset->y, expected.jointOffset[1]);
    EXPECT_EQ(bone.jointOffset->z, expected.jointOffset[2]);
    EXPECT_EQ(bone.parent, &model.bones[static_cast<size_t>(expected.parent)]);
    EXPECT_FALSE(bone.vertices.empty());
  }
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    EXPECT_TRUE(hasFingers(model, side));
    // Fingers count from the thumb at 0, so the ring finger is 3, and joint 2 is the third one
    // along it.
    EXPECT_EQ(fingerBone(model, side, Finger::Ring, 2), handsCharacterFinger(side == BodySide::Left ? 0 : 1, 3, 2));
  }
}

// No bone from 32 on, or none with anything to say: no section, the bytes of an archive
// without one (the sample's among them).
TEST(ExtraBoneSection, NothingIsWrittenWithoutExtraBonesToDescribe) {
  // Reaches past index 32 with bones that have neither name, role nor joint offset, so there are
  // extra bones but nothing to store for them.
  ArchiveDescription longChain = testarchives::smallCharacter();
  while (longChain.bones.size() < 40) longChain.bones.push_back(testarchives::bone(0, 3));
  struct Case {
    const char* name;
    ArchiveDescription description;
  };
  // The cases hold copies and are taken by mutable reference, because the loop edits the
  // descriptions; longChain itself stays unchanged for the build after the loop.
  for (Case& c : std::vector<Case>{{"sample", sampleCharacter()},
                                   {"small", testarchives::smallCharacter()},
                                   {"unnamed bones past 32", longChain}}) {
    SCOPED_TRACE(c.name);
    ArchiveLayout layout;
    const std::vector<uint8_t> plain = writeArchive(c.description, layout);
    ASSERT_FALSE(plain.empty()) << layout.refusal;
    EXPECT_EQ(layout.sectionStarts[extraSection], layout.sectionStarts[extraSection + 1]);
    EXPECT_TRUE(layout.extraBoneRecords.empty());
    // Names, roles and offsets of the first 32 bones are not the archive's to keep.
    for (size_t i = 0; i < std::min<size_t>(c.description.bones.size(), humanBoneCount); ++i) {
      c.description.bones[i].name = "named" + std::to_string(i);
      c.description.bones[i].role = "role";
      c.description.bones[i].jointOffset = {1, 2, 3};
    }
    // Equal bytes show that the writer ignores these fields below index 32 instead of starting a
    // section for them.
    EXPECT_EQ(writeArchive(c.description), plain);
  }
  std::vector<Model> models;
  const Model& model = build(models, writeArchive(longChain));
  EXPECT_EQ(model.bone(35).name, "");
  EXPECT_FALSE(model.bone(35).jointOffset);
  // With unnamed bones past the first 32 the model does not count as a human skeleton, so bone 2
  // gets no role either.
  EXPECT_FALSE(hasHumanSkeleton(model));
  EXPECT_EQ(model.bone(2).role, "");
}

TEST(ExtraBoneSection, AWriterRefusesANameItsLengthByteCannotHold) {
  ArchiveDescription description = handsCharacter();
  // A length byte holds at most 255, so 256 is the first length that the writer must turn down.
  description.bones[40].name = std::string(256, 'a');
  ArchiveLayout layout;
  EXPECT_TRUE(writeArchive(description, layout).empty());
  EXPECT_NE(layout.refusal.find("bone 40: "), std::string::npos) << layout.refusal;
  EXPECT_NE(layout.refusal.find("256 bytes long"), std::string::npos) << layout.refusal;
}

// Overwrites two bytes in place, low byte first; the size stays the same, so the offsets in the
// layout remain valid.
void setU16(std::vector<uint8_t>& bytes, size_t at, int value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// A section's end is the start entry of the next one, so moving it alters the table alone and
// leaves the section's bytes as they were. The 32-bit entry is written as two halves, low half
// first.
void setSectionEnd(std::vector<uint8_t>& bytes, size_t end) {
  const size_t at = 4 + 4 * (extraSection + 1);
  setU16(bytes, at, static_cast<int>(end & 0xFFFF));
  setU16(bytes, at + 2, static_cast<int>(end >> 16));
}

// One way to spoil a good archive: the function edits the bytes at places taken from the layout,
// and message is the whole error expected, not a part of it.
struct Damage {
  std::string name;
  std::function<void(std::vector<uint8_t>&, const ArchiveLayout&)> damage;
  std::string message;
};

// Describes a bone of the hands character by a name of a given length at bone 32.
ArchiveDescription withName(size_t bone, std::string name) {
  ArchiveDescription description = handsCharacter();
  description.bones[bone].name = std::move(name);
  return description;
}

class DamagedExtraBones : public testing::TestWithParam<Damage> {};

// Starts from a valid archive each time, so the one edit is what causes the refusal. The scene
// build must refuse the same bytes as the check does and leave no model behind.
TEST_P(DamagedExtraBones, AreRefusedSayingWhatIsWrong) {
  ArchiveLayout layout;
  std::vector<uint8_t> bytes = writeArchive(handsCharacter(), layout);
  ASSERT_FALSE(bytes.empty()) << layout.refusal;
  GetParam().damage(bytes, layout);
  // Checked from an allocation of exactly their size, so a sanitizer build catches a read past it.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), copy.get());
  std::string error;
  EXPECT_FALSE(checkArchive(copy.get(), bytes.size(), error));
  EXPECT_EQ(error, GetParam().message);
  std::vector<Model> models;
  EXPECT_FALSE(buildSceneModel(models, bytes, error));
  EXPECT_TRUE(models.empty());
}

// The edits are worked out from the record layout. Bone 32's record starts at byte 2 and bone 33's
// at 246, so ending the section one byte before the latter leaves 245 bytes and cuts the mesh
// part. A record opens with the name's length byte, so offset 3 is character 2 of the name; after
// 8 name bytes and the role's length byte comes character 0 of the role. Offset 800 is a multiple
// of 8 but lies beyond the table of 64 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedExtraBones,
    testing::Values(
        Damage{"too short for its count", [](auto& b, auto& l) { setSectionEnd(b, l.sectionStarts[extraSection] + 1); },
               "section 3: it is 1 bytes long, too short for its bone count (2 bytes)"},
        Damage{"count too small", [](auto& b, auto& l) { setU16(b, l.sectionStarts[extraSection], 29); },
               "section 3: it describes 29 bones, but the skeleton has 30 bones from index 32 on"},
        Damage{"a name running past the end", [](auto& b, auto& l) { setSectionEnd(b, l.extraBoneRecords[0] + 5); },
               "section 3: bone 32 at byte 2: its record runs past the end of the section (7 bytes)"},
        Damage{"a mesh part cut short", [](auto& b, auto& l) { setSectionEnd(b, l.extraBoneRecords[1] - 1); },
               "section 3: bone 32 at byte 2: its mesh part of 216 bytes runs past the end of the section (245 bytes)"},
        Damage{"a damaged mesh part", [](auto& b, auto& l) { setU16(b, l.meshParts[33].records[0], 800); },
               "section 3: bone 33 at byte 246: mesh part at byte 274: primitive record 0: corner 0 has vertex offset "
               "800, which is not a multiple of 8 below the vertex table size 64"},
        Damage{"a space in a name", [](auto& b, auto& l) { b[l.extraBoneRecords[2] + 3] = ' '; },
               "section 3: bone 34 at byte 490: its name has byte 32 at 2, not printable ASCII without spaces"},
        Damage{"a control byte in a role", [](auto& b, auto& l) { b[l.extraBoneRecords[0] + 1 + 8 + 1] = '\n'; },
               "section 3: bone 32 at byte 2: its role has byte 10 at 0, not printable ASCII without spaces"},
        Damage{"bytes after the last record",
               [](auto& b, auto& l) { setSectionEnd(b, l.sectionStarts[extraSection + 1] + 1); },
               "section 3: 1 bytes follow the last bone's record at byte 7322"}),
    [](const testing::TestParamInfo<Damage>& param) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "a space in a
      // name" becomes "a_space_in_a_name". The cast is needed because isalnum is undefined for
      // negative char values.
      std::string name;
      for (const char c : param.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// A bone from 32 on keeps its mesh part in one section: one given in both is refused.
TEST(ExtraBoneSection, AMeshPartInBothSectionsIsRefused) {
  ArchiveDescription description = testarchives::smallCharacter();
  while (description.bones.size() < 33) description.bones.push_back(testarchives::bone(3, 4));
  // Taken only after the last push_back, since growing the vector would leave the reference
  // dangling.
  BoneDescription& extra = description.bones[32];
  extra.name = "jaw";
  extra.hasMesh = true;
  extra.vertices = testarchives::square(2);
  extra.groups = {{testarchives::coloured('0', {0, 8, 16})}};
  ArchiveLayout layout;
  std::vector<uint8_t> bytes = writeArchive(description, layout);
  ASSERT_FALSE(bytes.empty()) << layout.refusal;
  std::string error;
  // The archive must pass before the edit, or the refusal below could have another cause.
  ASSERT_TRUE(checkArchive(bytes.data(), bytes.size(), error)) << error;
  // Bone 3's part in section 0 handed to bone 32, which has one in section 3 already.
  const size_t from = layout.boneRecords[3] + 4;
  const size_t to = layout.boneRecords[32] + 4;
  // Both bytes of the 16-bit mesh offset move across, and the old field is set to 0, meaning no
  // mesh part. The part in section 0 thus keeps a single owner, and bone 32 having two parts is
  // the only conflict.
  bytes[to] = bytes[from];
  bytes[to + 1] = bytes[from + 1];
  bytes[from] = 0;
  bytes[from + 1] = 0;
  EXPECT_FALSE(checkArchive(bytes.data(), bytes.size(), error));
  EXPECT_EQ(error, "section 3: bone 32 has a mesh part in both section 0 and section 3");
}

// Names the pose file could not tell apart, or too long for its reader, are refused.
TEST(ExtraBoneSection, NamesThePoseFileCannotTellApartAreRefused) {
  struct Case {
    const char* name;
    ArchiveDescription description;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"a human bone's name", withName(40, "L_Hand"), "its name \"L_Hand\" is another bone's already"},
           {"another extra bone's", withName(50, "L_THUMB1"), "its name \"L_THUMB1\" is another bone's already"},
           {"too long", withName(33, std::string(128, 'n')), "its name is 128 bytes long, more than the 127 allowed"},
       }) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = writeArchive(c.description);
    // The writer accepts these names, as its own limit is the length byte; turning them down is
    // the archive check's task.
    ASSERT_FALSE(bytes.empty());
    std::string error;
    EXPECT_FALSE(checkArchive(bytes.data(), bytes.size(), error));
    // Only part of the error is compared, because the text before it varies with the bone.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  // The longest permitted name must still pass, which fixes the limit between 127 and 128.
  const std::vector<uint8_t> longest = writeArchive(withName(33, std::string(127, 'n')));
  EXPECT_TRUE(checkArchive(longest.data(), longest.size(), error)) << error;
}

}  // namespace
