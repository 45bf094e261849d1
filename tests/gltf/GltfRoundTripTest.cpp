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
  for (const Bone* b = bone.parent; b != nullptr; b = b->parent)
    joint = joint + b->worldOrientation().rotate({0.0, 0.0, b->length});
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
  return static_cast<size_t>(std::count_if(bone.primitives.begin(), bone.primitives.end(),
                                           [&](const Primitive& p) { return p.code == code; }));
}

double angleSteps(const Quaternion& a, const Quaternion& b) {
  const double dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0 * std::acos(std::min(1.0, dot)) / angleUnit;
}

// A model exported as .glb at scale and imported again with options: the import's report
// and the models built from its archive, which the check accepts.
struct Reimported {
  ImportReport report;
  std::vector<Model> models;
};

Reimported reimported(const Model& model, const std::vector<uint8_t>& archiveBytes, double scale,
                      const ImportOptions& options) {
  Reimported result;
  const tinygltf::Model document =
      buildGltfDocument(model, decodePaletteTextures(archiveBytes), scale, GltfContainer::Binary);
  std::string glb;
  std::string error;
  EXPECT_TRUE(serializeGltf(document, GltfContainer::Binary, glb, error)) << error;
  ImportScene scene;
  EXPECT_TRUE(readGltfBytes({glb.begin(), glb.end()}, "", ExternalFiles::Refused, scene, error)) << error;
  ArchiveDescription description;
  if (!describeImport(scene, options, description, result.report, error)) {
    ADD_FAILURE() << error;
    return result;
  }
  const std::vector<uint8_t> bytes = writeArchive(description);
  EXPECT_TRUE(checkArchive(bytes.data(), bytes.size(), error)) << error;
  result.models = built(bytes);
  return result;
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
  const Reimported back = reimported(sample.front(), sampleBytes, defaultExportScale, {});
  ASSERT_EQ(back.models.size(), 1u);
  const ImportReport& report = back.report;

  const Model& a = sample.front();
  const Model& b = back.models.front();
  ASSERT_EQ(b.bones.size(), a.bones.size());
  size_t sampleTriangles = 0;
  for (size_t i = 0; i < a.bones.size(); ++i) {
    const Bone& was = a.bones[i];
    const Bone& is = b.bones[i];
    SCOPED_TRACE(was.name);
    EXPECT_EQ(is.name, was.name);
    EXPECT_EQ(is.parent == nullptr ? -1 : is.parent - b.bones.data(),
              was.parent == nullptr ? -1 : was.parent - a.bones.data());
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

// The sample posed and exported at a scale, opened again: it keeps the size it had (or takes
// the height asked for), its rest pose as the archive's bind pose and its pose as the pose
// it starts in.
TEST(GltfRoundTrip, APosedExportOpensWithItsSizeItsRestAndItsPose) {
  const std::vector<uint8_t> sampleBytes = writeArchive(sampleCharacter());
  std::vector<Model> sample = built(sampleBytes);
  Model& posed = sample.front();
  for (const char* name : {"l_arm_upper", "r_leg_lower", "head", "torso"}) {
    Bone& bone = *std::find_if(posed.bones.begin(), posed.bones.end(), [&](const Bone& b) { return b.name == name; });
    bone.orientation = Quaternion::axisAngle(Vector3{1.0, 0.5, 0.25}.normalized(), 0.6) * bone.orientation;
  }
  const struct {
    double scale;
    double height;  // asked for; 0 for none
    double expected;
  } cases[] = {{defaultExportScale, 0.0, sampleCharacterHeight},
               {0.003, 0.0, sampleCharacterHeight},
               {0.003, 300.0, 300.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    ImportOptions options;
    options.height = c.height;
    const Reimported back = reimported(posed, sampleBytes, c.scale, options);
    ASSERT_EQ(back.models.size(), 1u);
    EXPECT_NEAR(standingHeight(back.models.front()), c.expected, 1.0);
    for (size_t i = 0; i < posed.bones.size(); ++i) {
      SCOPED_TRACE(posed.bones[i].name);
      EXPECT_LE(angleSteps(back.models.front().bones[i].restOrientation, posed.bones[i].restOrientation), 1.0);
      EXPECT_LT(angleSteps(back.report.startPose[i], posed.bones[i].orientation), 0.01);
    }
  }
}

}  // namespace
