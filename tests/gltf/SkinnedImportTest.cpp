// The skinned mesh made of where an import put a model's triangles: weights gathered per bone
// and made usable whatever the file held, looks as the archive stores them, runs by bone.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gltf/SkinnedImport.h"
#include "model/BoneRoles.h"
#include "model/MeshPart.h"

namespace {

constexpr int hip = boneWithRole(BoneRole::Hip);
constexpr int torso = boneWithRole(BoneRole::Torso);
constexpr int head = boneWithRole(BoneRole::Head);

// Joints 0 .. 3: joint 0 the torso's, joints 1 and 2 both the head's (2 maps to no bone and
// follows its mapped ancestor 1), joint 3 the hip's.
ImportPlacement placementWith(const std::vector<ImportTriangle>& triangles, const std::vector<PartTriangle>& looks) {
  ImportPlacement placement;
  placement.boneOfJoint = {torso, head, head, hip};
  placement.scene.triangles = triangles;
  placement.looks = looks;
  return placement;
}

ImportTriangle triangleWeighted(const std::array<JointWeight, 4>& weights, double x = 0.0) {
  ImportTriangle triangle;
  for (size_t k = 0; k < 3; ++k) {
    triangle.corners[k].position = {x + static_cast<double>(k), 0.0, 0.0};
    triangle.corners[k].weights = weights;
  }
  return triangle;
}

struct WeightCase {
  const char* name;
  std::array<JointWeight, 4> file;  // the corners' weights as read
  std::array<int, 2> bones;         // the bones expected in the first two slots
  std::array<float, 2> weights;     // and their weights
};

class CornerWeights : public testing::TestWithParam<WeightCase> {};

TEST_P(CornerWeights, AreGatheredPerBoneAndSumToOne) {
  const WeightCase& c = GetParam();
  const SkinnedMesh mesh = skinnedMeshOf(placementWith({triangleWeighted(c.file)}, {PartTriangle{}}));
  ASSERT_EQ(mesh.vertexCount(), 3u);
  for (size_t v = 0; v < mesh.vertexCount(); ++v) {
    EXPECT_EQ(mesh.bones[v][0], c.bones[0]);
    EXPECT_FLOAT_EQ(mesh.weights[v][0], c.weights[0]);
    EXPECT_FLOAT_EQ(mesh.weights[v][1], c.weights[1]);
    if (c.weights[1] > 0.0f) {
      EXPECT_EQ(mesh.bones[v][1], c.bones[1]);
    }
    EXPECT_FLOAT_EQ(mesh.weights[v][0] + mesh.weights[v][1] + mesh.weights[v][2] + mesh.weights[v][3], 1.0f);
  }
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Skin, CornerWeights,
    testing::Values(WeightCase{"twoBones", {{{0, 0.25}, {1, 0.75}}}, {torso, head}, {0.25f, 0.75f}},
                    WeightCase{"unmappedJointFollowsItsAncestor", {{{1, 0.5}, {2, 0.5}}}, {head, 0}, {1.0f, 0.0f}},
                    WeightCase{"notSummingToOne", {{{0, 2.0}, {3, 6.0}}}, {torso, hip}, {0.25f, 0.75f}},
                    WeightCase{"unusableEntriesCountForNothing",
                               {{{0, 1.0}, {7, 5.0}, {3, nan}, {1, -4.0}}},
                               {torso, 0},
                               {1.0f, 0.0f}},
                    WeightCase{"infiniteWeight", {{{0, infinity}, {3, 1.0}}}, {hip, 0}, {1.0f, 0.0f}},
                    WeightCase{"noneUsableGoesToTheHip", {{{-1, 1.0}, {2, 0.0}}}, {hip, 0}, {1.0f, 0.0f}}),
    [](const testing::TestParamInfo<WeightCase>& weight) { return std::string(weight.param.name); });

// Looks come from the archive's triangles: colours as stored, translucent ones at alpha 0.5,
// cut-outs white with their own coordinates into their material's image, through a texture
// that keeps the material's tint and cut-off; the runs go opaque, translucent,
// then cut-outs by texture, each by the bone its triangles are weighted to most, and corners
// alike in everything are one vertex.
TEST(SkinnedMeshOf, SortsTrianglesIntoRunsAndSharesEqualCorners) {
  PartTriangle opaque;
  opaque.colors = {{{255, 0, 0}, {255, 0, 0}, {255, 0, 0}}};
  PartTriangle translucent = opaque;
  translucent.code = translucentTriangleCode;
  PartTriangle cutOut;
  cutOut.code = texturedTriangleCode;
  cutOut.page = 64;  // texture 1
  const std::array<JointWeight, 4> onHead{{{1, 1.0}}};
  const std::array<JointWeight, 4> onTorso{{{0, 1.0}}};
  ImportPlacement placement =
      placementWith({triangleWeighted(onHead, 10.0), triangleWeighted(onHead), triangleWeighted(onTorso),
                     triangleWeighted(onTorso), triangleWeighted(onHead, 20.0)},
                    {cutOut, translucent, opaque, opaque, opaque});
  placement.scene.images = {RgbaImage{1, 1, {0, 0, 0, 255}}, RgbaImage{1, 1, {9, 9, 9, 255}}};
  ImportMaterial painted;
  painted.image = 1;
  painted.baseColor = {0.5, 1.0, 1.0, 1.0};
  painted.alphaMode = AlphaMode::Mask;
  painted.alphaCutoff = 0.3;
  placement.scene.materials = {painted};
  placement.scene.triangles[0].material = 0;
  const std::array<std::array<double, 2>, 3> uv{{{0.5, 0.5}, {0.0, 0.0}, {1.5, -0.25}}};
  for (size_t k = 0; k < 3; ++k) placement.scene.triangles[0].corners[k].uv = uv[k];
  const SkinnedMesh mesh = skinnedMeshOf(placement);
  ASSERT_EQ(mesh.ranges.size(), 4u);
  EXPECT_EQ(mesh.ranges[0].kind, SkinnedKind::Opaque);
  EXPECT_EQ(mesh.ranges[0].bone, torso);
  EXPECT_EQ(mesh.ranges[0].count, 6u) << "two opaque triangles on the torso";
  EXPECT_EQ(mesh.ranges[1].kind, SkinnedKind::Opaque);
  EXPECT_EQ(mesh.ranges[1].bone, head);
  EXPECT_EQ(mesh.ranges[2].kind, SkinnedKind::Translucent);
  EXPECT_EQ(mesh.ranges[3].kind, SkinnedKind::Textured);
  EXPECT_EQ(mesh.ranges[3].texture, 0);
  ASSERT_EQ(mesh.textures.size(), 1u);
  EXPECT_EQ(mesh.textures[0].image, 1);
  EXPECT_EQ(mesh.textures[0].tint, (std::array<float, 3>{0.5f, 1.0f, 1.0f}));
  EXPECT_TRUE(mesh.textures[0].cutOut);
  EXPECT_FLOAT_EQ(mesh.textures[0].cutoff, 0.3f);
  ASSERT_EQ(mesh.images.size(), 2u);
  EXPECT_EQ(mesh.images[1].rgba, placement.scene.images[1].rgba);
  // The two torso triangles have equal corners: they share their three vertices.
  EXPECT_EQ(mesh.vertexCount(), 3u * 4u);
  for (const SkinnedRange& range : mesh.ranges) {
    for (uint32_t i = range.first; i < range.first + range.count; ++i) {
      const uint32_t v = mesh.indices[i];
      EXPECT_GE(v, range.lowest);
      EXPECT_LE(v, range.highest);
      const float* color = &mesh.colors[4 * v];
      const float* texel = &mesh.texCoords[2 * v];
      switch (range.kind) {
        case SkinnedKind::Opaque:
          EXPECT_EQ(std::vector<float>(color, color + 4), (std::vector<float>{1, 0, 0, 1}));
          break;
        case SkinnedKind::Translucent: EXPECT_FLOAT_EQ(color[3], 0.5f); break;
        case SkinnedKind::Textured:
          EXPECT_EQ(std::vector<float>(color, color + 4), (std::vector<float>{1, 1, 1, 1}));
          EXPECT_TRUE((texel[0] == 0.5f && texel[1] == 0.5f) || (texel[0] == 0.0f && texel[1] == 0.0f) ||
                      (texel[0] == 1.5f && texel[1] == -0.25f))
              << "the corner's own coordinates, repeats kept: " << texel[0] << ", " << texel[1];
          break;
      }
    }
  }
  const uint32_t first = mesh.indices[mesh.ranges[3].first];
  EXPECT_FLOAT_EQ(mesh.texCoords[2 * first], 0.5f);
  EXPECT_FLOAT_EQ(mesh.texCoords[2 * first + 1], 0.5f);
}

// The bind positions and the file's own normals are the scene's put into the model's frame by
// the import's placement; a file that leaves a corner's normal out gives the mesh none.
TEST(SkinnedMeshOf, PlacesCornersAsTheImportPlacedTheModel) {
  ImportPlacement placement = placementWith({triangleWeighted({{{0, 1.0}}})}, {PartTriangle{}});
  placement.origin = {1.0, 0.0, 0.0};
  placement.turn = Quaternion(1.0, 0.0, 0.0, 0.0);  // half a turn about x
  placement.scale = 10.0;
  placement.scene.triangles[0].corners[0].position = {2.0, 3.0, 4.0};
  EXPECT_TRUE(skinnedMeshOf(placement).normals.empty());
  for (ImportCorner& corner : placement.scene.triangles[0].corners) corner.normal = {0.0, 0.6, 0.8};
  const SkinnedMesh mesh = skinnedMeshOf(placement);
  const uint32_t v = mesh.indices[0];
  EXPECT_FLOAT_EQ(mesh.positions[3 * v], 10.0f);
  EXPECT_FLOAT_EQ(mesh.positions[3 * v + 1], -30.0f);
  EXPECT_FLOAT_EQ(mesh.positions[3 * v + 2], -40.0f);
  ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
  EXPECT_FLOAT_EQ(mesh.normals[3 * v], 0.0f);
  EXPECT_FLOAT_EQ(mesh.normals[3 * v + 1], -0.6f);
  EXPECT_FLOAT_EQ(mesh.normals[3 * v + 2], -0.8f);
}

}  // namespace
