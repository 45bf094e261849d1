/*
 * Checks the bones, bind pose, mesh parts, names and texture scales that come out of an archive.
 * Most tests adjust a description in memory, have writeArchive turn it into bytes and
 * buildSceneModel read them back, so writer and reader are tested together. The helper built
 * reports a failure but still returns its list, so callers assert the number of models before they
 * touch the first. Two tests go below this level and check the section table and the packed angles
 * against bytes set by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "model/BindPose.h"
#include "model/Model.h"
#include "model/ModelArchive.h"
#include "model/SceneBuild.h"
#include "model/TestArchives.h"

namespace {

using testarchives::bone;

std::vector<Model> built(const ArchiveDescription& description) {
  std::vector<Model> models;
  std::string error;
  EXPECT_TRUE(buildSceneModel(models, writeArchive(description), error)) << error;
  return models;
}

// Links between bones are addresses within the model's own bones vector, so the difference is an
// index only for a bone of this very model, and b must not be null.
int indexOf(const Model& model, const Bone* b) { return static_cast<int>(b - model.bones.data()); }

std::vector<int> childIndices(const Model& model, int i) {
  std::vector<int> indices;
  for (const Bone* child : model.bone(i).children) indices.push_back(indexOf(model, child));
  return indices;
}

TEST(ModelArchiveView, SectionsComeFromTheOffsetTable) {
  std::vector<uint8_t> bytes(sectionTableBytes + 10, 0);
  // Entry i lies at byte 4 + 4 * i with its lowest byte first: entry 2 fills bytes 12 to 15, and
  // 0x190 is stored there as 90 01 00 00.
  auto setEntry = [&](int i, uint32_t value) {
    for (int b = 0; b < 4; ++b)
      bytes[4 + 4 * static_cast<size_t>(i) + static_cast<size_t>(b)] = static_cast<uint8_t>(value >> (8 * b));
  };
  setEntry(2, 0x190);
  setEntry(3, 0x19A);
  // Two equal neighbours make section 95 empty, because a section reaches up to the offset in the
  // next entry.
  setEntry(95, 0x192);
  setEntry(96, 0x192);
  const ModelArchive archive{bytes.data()};
  // The section points into the original bytes instead of a copy, so those bytes must outlive it.
  EXPECT_EQ(archive.section(2).data, bytes.data() + 0x190);
  // The size is the difference of two entries, 0x19A - 0x190 = 10.
  EXPECT_EQ(archive.section(2).size, 10);
  EXPECT_EQ(archive.section(95).size, 0);
}

TEST(ModelBindPose, AnglesArePackedTwelveBitsMostSignificantFirst) {
  // Two angles share three bytes: 12 34 56 gives 0x123 and 0x456. Angles with an odd index
  // therefore begin in the middle of a byte.
  const uint8_t stream[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x12};
  const std::vector<unsigned> expected = {0x123, 0x456, 0x789, 0xABC, 0xDEF, 0x012};
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(packedAngle(stream, k), expected[k]) << k;
  EXPECT_EQ(bindPoseSectionBytes(1), 11u + 5);  // 36 bits round up to 5 bytes
  EXPECT_EQ(bindPoseSectionBytes(2), 11u + 9);
  // Each bone takes three angles of 12 bits. For 32 bones that is 32 * 36 = 1152 bits or 144
  // bytes, and with the 11 fixed bytes 155.
  EXPECT_EQ(bindPoseSectionBytes(32), 155u);
}

TEST(ModelBindPose, TurnsAboutYThenXThenZOfTheBonesOwnFrame) {
  ArchiveDescription d = testarchives::smallCharacter();
  d.bones[0].bindAngles = {0, 0, 0};
  // A full turn has 4096 steps, so 1024 is a quarter turn.
  d.bones[1].bindAngles = {0, 1024, 0};
  d.bones[2].bindAngles = {1024, 1024, 0};
  // Three different angles, none of them zero, so that a swapped order of the turns changes the
  // result. 4095 is the largest value that fits in 12 bits.
  d.bones[3].bindAngles = {300, 2000, 4095};
  const std::vector<Model> models = built(d);
  ASSERT_EQ(models.size(), 1u);
  const Model& m = models[0];
  const Quaternion& root = m.bone(0).orientation;
  EXPECT_EQ(root.x, 0.0);
  EXPECT_EQ(root.y, 0.0);
  EXPECT_EQ(root.z, 0.0);
  EXPECT_EQ(root.w, 1.0);
  // A quaternion holds the half angle, so a quarter turn about y has sin 45 degrees in y and the
  // same value in w.
  const double s = std::sin(std::numbers::pi / 4);
  EXPECT_NEAR(m.bone(1).orientation.y, s, 1e-15);
  EXPECT_NEAR(m.bone(1).orientation.w, s, 1e-15);
  // Ry(90) * Rx(90): the local x turn happens after the y turn.
  const Quaternion yx =
      Quaternion::axisAngle({0, 1, 0}, std::numbers::pi / 2) * Quaternion::axisAngle({1, 0, 0}, std::numbers::pi / 2);
  EXPECT_NEAR(m.bone(2).orientation.x, yx.x, 1e-15);
  EXPECT_NEAR(m.bone(2).orientation.z, yx.z, 1e-15);
  // The product reads from left to right as successive turns in the bone's own frame: y, then x,
  // then z.
  const Quaternion all = Quaternion::axisAngle({0, 1, 0}, 2000 * angleUnit) *
                         Quaternion::axisAngle({1, 0, 0}, 300 * angleUnit) *
                         Quaternion::axisAngle({0, 0, 1}, 4095 * angleUnit);
  EXPECT_NEAR(m.bone(3).orientation.x, all.x, 1e-14);
  EXPECT_NEAR(m.bone(3).orientation.y, all.y, 1e-14);
  EXPECT_NEAR(m.bone(3).orientation.z, all.z, 1e-14);
  EXPECT_NEAR(m.bone(3).orientation.w, all.w, 1e-14);
}

TEST(ModelSkeleton, MeshPartsRunToTheNextPartAndTheLastToTheSectionEnd) {
  ArchiveDescription d;
  d.bones = {bone(0, 0), bone(0, 1), bone(1, 2), bone(2, 3), bone(3, 4), bone(4, 5)};
  d.palettes.resize(1);
  d.image = {0, 0};
  // Bone 4 lies between the two and has no mesh, so the part of bone 3 has to end at bone 5's
  // start and not at its direct neighbour's.
  for (int i : {3, 5}) {
    d.bones[static_cast<size_t>(i)].hasMesh = true;
    d.bones[static_cast<size_t>(i)].vertices = testarchives::square(static_cast<int16_t>(i));
    d.bones[static_cast<size_t>(i)].groups = {{testarchives::coloured('0', {0, 8, 16})}};
  }
  // Empty groups after bone 3's own: its part ends only where bone 5's begins.
  d.bones[3].groups.resize(4);
  const std::vector<Model> models = built(d);
  ASSERT_EQ(models.size(), 1u);
  const Model& m = models[0];
  // The added empty groups lie within this part but contribute no primitives.
  EXPECT_EQ(m.bone(3).primitives.size(), 1u);
  EXPECT_TRUE(m.bone(4).vertices.empty());
  EXPECT_TRUE(m.bone(4).primitives.empty());
  EXPECT_EQ(m.bone(5).vertices.size(), 4u);
  // The squares were made with different sizes, so a 5 here shows that bone 5 got its own vertices
  // and not those of bone 3.
  EXPECT_EQ(m.bone(5).vertices[1].x, 5);
  EXPECT_EQ(m.bone(5).primitives.size(), 1u);
}

TEST(ModelSkeleton, LinksLaterParentsAndSharedParents) {
  ArchiveDescription d = testarchives::smallCharacter();
  d.bones.push_back(bone(0, 7));  // bone 4, another child of the root
  d.bones.push_back(bone(3, 8));  // bone 5, a second child of bone 3
  d.bones.push_back(bone(5, 9));  // bone 6
  const std::vector<Model> models = built(d);
  ASSERT_EQ(models.size(), 1u);
  const Model& m = models[0];
  // Children appear in the order of the bone table, also when they were attached to a parent
  // already in use.
  EXPECT_EQ(childIndices(m, 0), (std::vector<int>{1, 3, 4}));
  // Bone 2 hangs from bone 3, so links cannot rely on a parent having been handled before its
  // child.
  EXPECT_EQ(childIndices(m, 3), (std::vector<int>{2, 5}));
  EXPECT_EQ(childIndices(m, 5), (std::vector<int>{6}));
  EXPECT_EQ(m.bone(2).parent, &m.bone(3));  // a parent later in the table
  EXPECT_EQ(m.bone(0).parent, nullptr);
  EXPECT_EQ(m.bone(2).length, -5.0);
  for (const Bone& b : m.bones) EXPECT_EQ(b.scale, 1.0);
}

TEST(ModelSceneBuild, NamesTheModelAndItsFirst32Bones) {
  // The sizes cover fewer bones than there are names, exactly as many, and more.
  for (const size_t boneCount : {size_t{1}, size_t{4}, size_t{32}, size_t{40}}) {
    SCOPED_TRACE(boneCount);
    ArchiveDescription d = testarchives::smallCharacter();
    while (d.bones.size() < boneCount) d.bones.push_back(bone(static_cast<int>(d.bones.size()) - 1, 3));
    // Cuts the four bones down for the case of one; the other sizes are already reached.
    d.bones.resize(boneCount);
    const std::vector<Model> models = built(d);
    ASSERT_EQ(models.size(), 1u);
    const Model& m = models[0];
    EXPECT_EQ(m.name, "Ilvan");
    ASSERT_EQ(m.bones.size(), boneCount);
    EXPECT_EQ(m.bone(0).name, "root");
    if (boneCount > 3) {
      EXPECT_EQ(m.bone(1).name, "hip");
      EXPECT_EQ(m.bone(3).name, "head");
    }
    if (boneCount >= 32) {
      // The bones appended above were given no names, so these come from the position in the
      // table.
      EXPECT_EQ(m.bone(24).name, "flap");
      EXPECT_EQ(m.bone(31).name, "r_boot2");
    }
    for (size_t i = 32; i < boneCount; ++i) EXPECT_TRUE(m.bones[i].name.empty()) << i;
  }
}

TEST(ModelSceneBuild, TextureScalesAreTheReciprocalTextureSize) {
  ArchiveDescription d = testarchives::smallCharacter();
  d.imageUnitsWide = 64;
  d.imageRows = 256;
  // Two bytes for each unit of width: 2 * 64 * 256 bytes for the whole image.
  d.image.assign(2 * 64 * 256, 0x11);
  d.palettes.resize(3);
  std::vector<Model> models = built(d);
  ASSERT_EQ(models.size(), 1u);
  // 64 units span 256 texels, four to a unit. The reciprocal of a power of two is exact in a
  // double, so no tolerance is needed.
  EXPECT_EQ(models[0].uScale, 1.0 / 256);
  EXPECT_EQ(models[0].vScale, 1.0 / 256);
  EXPECT_EQ(models[0].paletteCount, 3);
  d.imageUnitsWide = 50;
  d.imageRows = 100;
  d.image.assign(2 * 50 * 100, 0x11);
  models = built(d);
  ASSERT_EQ(models.size(), 1u);
  // 50 units are 200 texels and there are 100 rows; the scales use the next powers of two, 256 and
  // 128.
  EXPECT_EQ(models[0].uScale, 1.0 / 256);
  EXPECT_EQ(models[0].vScale, 1.0 / 128);
}

TEST(ModelSceneBuild, RebuildingReplacesTheModelListAndARefusalEmptiesIt) {
  std::vector<Model> models;
  std::string error;
  const std::vector<uint8_t> bytes = writeArchive(testarchives::smallCharacter());
  ASSERT_TRUE(buildSceneModel(models, bytes, error));
  // The list already holds a model from the first build, so a build that appended would leave two.
  ASSERT_TRUE(buildSceneModel(models, bytes, error));
  EXPECT_EQ(models.size(), 1u);
  // The link must lead into the bones of the model now in the list, not into those that were
  // replaced.
  EXPECT_EQ(models[0].bone(1).parent, &models[0].bone(0));
  std::vector<uint8_t> damaged = bytes;
  // A single byte missing at the end is enough for a refusal.
  damaged.resize(damaged.size() - 1);
  EXPECT_FALSE(buildSceneModel(models, damaged, error));
  // The good model from before is gone too, so a caller that wants to keep it has to build into
  // another list.
  EXPECT_TRUE(models.empty());
  EXPECT_FALSE(error.empty());
}

}  // namespace
