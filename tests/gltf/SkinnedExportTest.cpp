// The export of a character opened from glTF: its own triangles skinned to the bone nodes, in
// the rigid export's frame, as posed; checked by the Khronos validator and read back.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gltf/GltfExport.h"
#include "gltf/GltfRead.h"
#include "gltf/SkinnedImport.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "model/SkinnedMesh.h"
#include "render/SkinnedDrawing.h"
#include "support/GltfTestModels.h"
#include "support/GltfValidator.h"

namespace fs = std::filesystem;

namespace {

constexpr int leftForearm = 12;
constexpr double exportScale = 0.01;

class SkinnedExport : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "glilvan-skinned-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    gltftest::ModelOptions options;
    options.blendedLeftArm = true;
    options.textured = true;
    const std::vector<uint8_t> glb =
        gltftest::glbBytes(gltftest::humanoidModel(gltftest::humanoid(gltftest::mixamoNames), options));
    source = dir / "character.glb";
    std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
    auto skin = std::make_shared<SkinnedMesh>();
    ImportReport report;
    std::string error;
    ASSERT_TRUE(openGltfCharacter(source.string(), {}, archive, *skin, report, error)) << error;
    ASSERT_TRUE(buildSceneModel(models, archive, error)) << error;
    attachSkin(models.front(), skin);
    // Bent at the elbow and moved, so that the pose and the position both show.
    Bone& forearm = models.front().bone(leftForearm);
    forearm.orientation = forearm.orientation * Quaternion::axisAngle({1.0, 0.0, 0.0}, 1.2);
    models.front().position = Vector3(30.0, -5.0, 12.0);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  fs::path source;
  std::vector<uint8_t> archive;
  std::vector<Model> models;
};

TEST_F(SkinnedExport, TheDocumentSkinsTheCharactersTrianglesToTheBoneNodesUnderTheRigidExportsRoot) {
  const Model& model = models.front();
  const tinygltf::Model document = buildGltfDocument(model, decodePaletteTextures(archive), exportScale, GltfContainer::Binary);
  ASSERT_EQ(document.scenes.size(), 1u);
  ASSERT_EQ(document.scenes[0].nodes.size(), 2u) << "the model's root and the skinned mesh's node";
  const tinygltf::Node& root = document.nodes[static_cast<size_t>(document.scenes[0].nodes[0])];
  EXPECT_EQ(root.name, model.name);
  EXPECT_EQ(root.rotation, (std::vector<double>{1.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(root.scale, (std::vector<double>{exportScale, exportScale, exportScale}));
  const tinygltf::Node& holder = document.nodes[static_cast<size_t>(document.scenes[0].nodes[1])];
  ASSERT_GE(holder.skin, 0);
  ASSERT_GE(holder.mesh, 0);
  EXPECT_TRUE(holder.translation.empty() && holder.rotation.empty() && holder.scale.empty());
  const tinygltf::Skin& skin = document.skins[static_cast<size_t>(holder.skin)];
  ASSERT_EQ(skin.joints.size(), model.bones.size());
  for (size_t b = 0; b < model.bones.size(); ++b) {
    EXPECT_EQ(document.nodes[static_cast<size_t>(skin.joints[b])].name, model.bones[b].name);
    EXPECT_LT(document.nodes[static_cast<size_t>(skin.joints[b])].mesh, 0) << "no rigid part beside the skin";
  }
  size_t indices = 0;
  for (const tinygltf::Primitive& primitive : document.meshes[static_cast<size_t>(holder.mesh)].primitives) {
    EXPECT_EQ(primitive.attributes.count("JOINTS_0"), 1u);
    EXPECT_EQ(primitive.attributes.count("WEIGHTS_0"), 1u);
    indices += document.accessors[static_cast<size_t>(primitive.indices)].count;
  }
  EXPECT_EQ(indices, model.skin->indices.size());
}

// Exported as .glb and .gltf, the validator finds nothing, and the importer's own skinning of
// the file puts every triangle corner where the program draws it, in glTF's axes and scale.
TEST_F(SkinnedExport, TheFileIsValidAndReadsBackPosedAsTheProgramDrawsIt) {
  const Model& model = models.front();
  std::vector<std::string> files;
  for (const char* name : {"posed.glb", "posed.gltf"}) {
    std::string error;
    ASSERT_TRUE(exportGltfFile(model, archive, (dir / name).string(), exportScale, error)) << error;
    files.push_back((dir / name).string());
  }
  std::string report;
  EXPECT_TRUE(validateGltfFiles(files, report)) << report;
  poseSkinnedMesh(model);
  const std::vector<float>& posed = model.skin->posed.positions;
  std::vector<Vector3> drawn;
  for (size_t v = 0; v < posed.size(); v += 3) {
    const Vector3 scene = Vector3(posed[v], posed[v + 1], posed[v + 2]) + model.position;
    drawn.emplace_back(scene.x * exportScale, -scene.y * exportScale, -scene.z * exportScale);
  }
  for (const std::string& file : files) {
    ImportScene scene;
    std::string error;
    ASSERT_TRUE(readGltfFile(file, scene, error)) << error;
    EXPECT_TRUE(scene.skinned);
    ASSERT_EQ(scene.triangles.size() * 3, model.skin->indices.size()) << file;
    double farthest = 0.0;
    for (const ImportTriangle& triangle : scene.triangles) {
      for (const ImportCorner& corner : triangle.corners) {
        double nearest = 1e30;
        for (const Vector3& p : drawn) nearest = std::min(nearest, (p - corner.position).length());
        farthest = std::max(farthest, nearest);
      }
    }
    EXPECT_LT(farthest, 1e-4) << file << ": a corner lies away from every drawn vertex";
  }
}

// ilvan-archive export takes a glTF model as the program opens it, and writes it skinned.
TEST_F(SkinnedExport, TheExportCommandOpensAGltfModelSkinned) {
  const char* build = std::getenv("GLILVAN_BUILD_DIR");
  ASSERT_NE(build, nullptr) << "GLILVAN_BUILD_DIR names the build tree";
  const fs::path out = dir / "out.glb";
  const std::string command = "'" + std::string(build) + "/ilvan-archive' export '" + source.string() + "' '" + out.string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string report;
  EXPECT_TRUE(validateGltfFiles({out.string()}, report)) << report;
  ImportScene scene;
  std::string error;
  ASSERT_TRUE(readGltfFile(out.string(), scene, error)) << error;
  EXPECT_TRUE(scene.skinned);
  EXPECT_EQ(scene.triangles.size() * 3, models.front().skin->indices.size());
}

}  // namespace
