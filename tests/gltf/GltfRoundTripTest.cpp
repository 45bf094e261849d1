#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "gltf/GltfExport.h"
#include "gltf/GltfImport.h"
#include "gltf/GltfRead.h"
#include "model/ArchiveCheck.h"
#include "model/BindPose.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "tools/SampleCharacter.h"

namespace {

// The models the program builds from archive bytes, without GL.
std::vector<Model> built(const std::vector<uint8_t>& bytes) {
  std::vector<Model> models;
  std::string error;
  EXPECT_TRUE(buildSceneModel(models, bytes, error)) << error;
  return models;
}

// Where the bind pose puts the bone's joint in the model.
Vector3 jointOf(const Bone& bone) {
  Vector3 joint;
  for (const Bone* b = bone.parent; b != nullptr; b = b->parent) joint = joint + b->worldOrientation().rotate({0.0, 0.0, b->length});
  return joint;
}

// From the lowest vertex to the highest in the bind pose, the archive's y pointing down.
double standingHeight(const Model& model) {
  double lowest = 1e9;
  double highest = -1e9;
  for (const Bone& bone : model.bones) {
    const Vector3 joint = jointOf(bone);
    for (const MeshVertex& v : bone.vertices) {
      const double up = -(joint + bone.worldOrientation().rotate({1.0 * v.x, 1.0 * v.y, 1.0 * v.z})).y;
      lowest = std::min(lowest, up);
      highest = std::max(highest, up);
    }
  }
  return highest - lowest;
}

size_t triangles(const Bone& bone) {
  size_t count = 0;
  for (const Primitive& p : bone.primitives) count += p.code == opaqueQuadCode ? 2 : 1;
  return count;
}

size_t primitivesOfCode(const Bone& bone, int code) {
  return static_cast<size_t>(std::count_if(bone.primitives.begin(), bone.primitives.end(), [&](const Primitive& p) { return p.code == code; }));
}

double angleSteps(const Quaternion& a, const Quaternion& b) {
  const double dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0 * std::acos(std::min(1.0, dot)) / angleUnit;
}

TEST(SampleHeight, IsWhatAnImportIsScaledToByDefault) {
  const std::vector<Model> sample = built(writeArchive(sampleCharacter()));
  EXPECT_NEAR(standingHeight(sample.front()), sampleCharacterHeight, 1e-3);
}

// The sample exported as .glb with the default scale and imported with the default height
// comes back as itself: the bones, their lengths and bind pose, every triangle.
TEST(GltfRoundTrip, TheSampleExportedAndImportedComesBackAsItself) {
  const std::vector<uint8_t> sampleBytes = writeArchive(sampleCharacter());
  const std::vector<Model> sample = built(sampleBytes);
  const tinygltf::Model document =
      buildGltfDocument(sample.front(), decodePaletteTextures(sampleBytes), defaultExportScale, GltfContainer::Binary);
  std::string glb;
  std::string error;
  ASSERT_TRUE(serializeGltf(document, GltfContainer::Binary, glb, error)) << error;

  ImportScene scene;
  ASSERT_TRUE(readGltfBytes({glb.begin(), glb.end()}, "", ExternalFiles::Refused, scene, error)) << error;
  ArchiveDescription description;
  ImportReport report;
  ASSERT_TRUE(describeImport(scene, {}, description, report, error)) << error;
  const std::vector<uint8_t> bytes = writeArchive(description);
  ASSERT_TRUE(checkArchive(bytes.data(), bytes.size(), error)) << error;
  const std::vector<Model> back = built(bytes);

  const Model& a = sample.front();
  const Model& b = back.front();
  ASSERT_EQ(b.bones.size(), a.bones.size());
  size_t sampleTriangles = 0;
  for (size_t i = 0; i < a.bones.size(); ++i) {
    const Bone& was = a.bones[i];
    const Bone& is = b.bones[i];
    SCOPED_TRACE(was.name);
    EXPECT_EQ(is.name, was.name);
    EXPECT_EQ(is.parent == nullptr ? -1 : is.parent - b.bones.data(), was.parent == nullptr ? -1 : was.parent - a.bones.data());
    EXPECT_NEAR(is.length, was.length, 1.0);
    EXPECT_LE(angleSteps(is.orientation, was.orientation), 1.0);
    EXPECT_EQ(triangles(is), triangles(was));
    // Translucent and textured triangles keep their kind; opaque ones may pair up differently.
    EXPECT_EQ(primitivesOfCode(is, translucentTriangleCode), primitivesOfCode(was, translucentTriangleCode));
    EXPECT_EQ(primitivesOfCode(is, texturedTriangleCode), primitivesOfCode(was, texturedTriangleCode));
    sampleTriangles += triangles(was);
  }
  EXPECT_EQ(report.triangles, sampleTriangles);
  EXPECT_EQ(report.trianglesKept, sampleTriangles);
  EXPECT_LE(report.largestAngleError, 1.0);
  EXPECT_LT(report.largestPositionError, 0.5);
  EXPECT_NEAR(standingHeight(b), sampleCharacterHeight, 1.0);
}

}  // namespace
