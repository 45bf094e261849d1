/*
 * Writes an archive description to bytes, builds a model from those bytes and compares the two,
 * which holds writer and reader to one format. The tests take smallCharacter, in two cases change
 * some of its fields, and hand it to expectRoundTrip, which walks the bones and passes their
 * primitives to expectSamePrimitive. Numbers are compared exactly, with no tolerance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "model/BindPose.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "model/TestArchives.h"

namespace {

// The subtraction is defined only for a pointer into model.bones; a null parent, as the root has,
// becomes -1.
int boneIndex(const Model& model, const Bone* b) {
  return b == nullptr ? -1 : static_cast<int>(b - model.bones.data());
}

// The result is compared with EXPECT_EQ, so the steps must match the builder's to the last bit: Y,
// then X, then Z, with a normalize after each. Another order gives another rotation.
Quaternion expectedBindOrientation(const BoneDescription& description) {
  Quaternion q = identity;
  q.rotateY(description.bindAngles[1] * angleUnit);
  q.normalize();
  q.rotateX(description.bindAngles[0] * angleUnit);
  q.normalize();
  q.rotateZ(description.bindAngles[2] * angleUnit);
  q.normalize();
  return q;
}

void expectSamePrimitive(const Primitive& expected, const Primitive& actual, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(actual.code, expected.code);
  const int corners = expected.code == opaqueQuadCode ? 4 : 3;
  for (int k = 0; k < corners; ++k) {
    EXPECT_EQ(actual.vertexOffsets[k], expected.vertexOffsets[k]) << "corner " << k;
    if (expected.code == texturedTriangleCode) {
      EXPECT_EQ(actual.texCoords[k][0], expected.texCoords[k][0]) << "corner " << k;
      EXPECT_EQ(actual.texCoords[k][1], expected.texCoords[k][1]) << "corner " << k;
    } else {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(actual.colors[k][c], expected.colors[k][c]) << "corner " << k;
    }
  }
  if (expected.code == texturedTriangleCode) {
    EXPECT_EQ(actual.texturePage, expected.texturePage);
  }
}

// Builds the description through the writer and the scene build and compares every field.
void expectRoundTrip(const ArchiveDescription& description) {
  std::vector<Model> models;
  std::string error;
  ASSERT_TRUE(buildSceneModel(models, writeArchive(description), error)) << error;
  ASSERT_EQ(models.size(), 1u);
  const Model& model = models[0];
  ASSERT_EQ(model.bones.size(), description.bones.size());
  for (size_t i = 0; i < description.bones.size(); ++i) {
    SCOPED_TRACE("bone " + std::to_string(i));
    const BoneDescription& expected = description.bones[i];
    const Bone& actual = model.bones[i];
    // The root is expected with no parent and length 0, whatever its description says.
    EXPECT_EQ(boneIndex(model, actual.parent), i == 0 ? -1 : expected.parent);
    EXPECT_EQ(actual.length, i == 0 ? 0.0 : expected.length);
    // The lists are compared in order, so children must come in ascending bone index.
    std::vector<int> expectedChildren;
    for (size_t j = 1; j < description.bones.size(); ++j) {
      if (description.bones[j].parent == static_cast<int>(i)) expectedChildren.push_back(static_cast<int>(j));
    }
    std::vector<int> children;
    for (const Bone* child : actual.children) children.push_back(boneIndex(model, child));
    EXPECT_EQ(children, expectedChildren);
    const Quaternion q = expectedBindOrientation(expected);
    EXPECT_EQ(actual.orientation.x, q.x);
    EXPECT_EQ(actual.orientation.y, q.y);
    EXPECT_EQ(actual.orientation.z, q.z);
    EXPECT_EQ(actual.orientation.w, q.w);
    // A mesh described on bone 0 is expected to be dropped, even with hasMesh set.
    const bool meshExpected = i != 0 && expected.hasMesh;
    ASSERT_EQ(actual.vertices.size(), meshExpected ? expected.vertices.size() : 0u);
    for (size_t v = 0; v < actual.vertices.size(); ++v) {
      EXPECT_EQ(actual.vertices[v].x, expected.vertices[v].x);
      EXPECT_EQ(actual.vertices[v].y, expected.vertices[v].y);
      EXPECT_EQ(actual.vertices[v].z, expected.vertices[v].z);
    }
    // The model's primitives form one list without group boundaries, so the groups are joined in
    // order and an empty one adds nothing.
    std::vector<Primitive> primitives;
    if (meshExpected) {
      for (const auto& group : expected.groups) primitives.insert(primitives.end(), group.begin(), group.end());
    }
    ASSERT_EQ(actual.primitives.size(), primitives.size());
    for (size_t p = 0; p < primitives.size(); ++p) {
      expectSamePrimitive(primitives[p], actual.primitives[p], "primitive " + std::to_string(p));
    }
  }
  EXPECT_EQ(static_cast<size_t>(model.paletteCount), description.palettes.size());
}

TEST(ArchiveWriterRoundTrip, SmallCharacterBuildsBackAsDescribed) { expectRoundTrip(testarchives::smallCharacter()); }

TEST(ArchiveWriterRoundTrip, RootOnlyArchiveBuildsOneBoneAndStillDecodesTheTexture) {
  ArchiveDescription d = testarchives::smallCharacter();
  d.bones.resize(1);
  expectRoundTrip(d);
}

TEST(ArchiveWriterRoundTrip, ExtremeFieldValuesSurvive) {
  ArchiveDescription d = testarchives::smallCharacter();
  // These lengths are the two ends of a signed 16-bit field, and 4095 below is the largest 12-bit
  // angle.
  d.bones[1].length = -32768;
  d.bones[3].length = 32767;
  d.bones[1].bindAngles = {4095, 4095, 4095};
  d.bones[1].vertices[2] = {-32768, 32767, -1, 0};
  d.bones[1].groups.push_back({});  // an empty group
  // Offsets count bytes at 8 per vertex, so 24 puts all three corners on vertex 3.
  d.bones[1].groups.push_back({testarchives::coloured('0', {24, 24, 24}, {255, 255, 255})});
  d.bones[3].groups[0].push_back(testarchives::textured(0x7F, {16, 8, 0}, {255, 255, 0, 255, 255, 0}));
  expectRoundTrip(d);
}

}  // namespace
