// The export of a character opened from glTF: its own triangles skinned to the bone nodes, in
// the rigid export's frame, as posed; checked by the Khronos validator and read back.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "gltf/GltfExport.h"
#include "gltf/GltfRead.h"
#include "gltf/SkinnedImport.h"
#include "archive/ArchiveWriter.h"
#include "model/BoneFrames.h"
#include "model/BoneRoles.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "model/SkinnedMesh.h"
#include "render/SkinnedDrawing.h"
#include "support/GltfTestModels.h"
#include "support/GltfValidator.h"
#include "support/HandsCharacter.h"

namespace fs = std::filesystem;

namespace {

// The joint the fixture bends, so that the posed and the rest positions of the skin differ
// clearly.
constexpr int leftForearm = 12;
// One hundred model units make one unit in the file. Distances below are measured in the file's
// units, so a tolerance of 1e-4 is a hundredth of a model unit.
constexpr double exportScale = 0.01;

// Gives each test one character opened from a generated .glb, already bent and moved, along with
// the archive it was built from and the source file itself. Tests that need the rest pose take it
// from the skin's stored positions, not from the bones.
class SkinnedExport : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "glilvan-skinned-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    gltftest::ModelOptions options;
    options.blendedLeftArm = true;
    options.textured = true;
    options.painted = true;
    const std::vector<uint8_t> glb =
        gltftest::glbBytes(gltftest::humanoidModel(gltftest::humanoid(gltftest::mixamoNames), options));
    source = dir / "character.glb";
    // The temporary stream closes the file at the end of the statement, before openGltfCharacter
    // reads it.
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
    // Filled through a reference by the import and then shared with the model by attachSkin, so it
    // has to be complete before it is attached.
    auto skin = std::make_shared<SkinnedMesh>();
    ImportReport report;
    std::string error;
    ASSERT_TRUE(openGltfCharacter(source.string(), {}, archive, *skin, report, error)) << error;
    ASSERT_TRUE(buildSceneModel(models, archive, error)) << error;
    attachSkin(models.front(), skin);
    // Bent at the elbow and moved, so that the pose and the position both show.
    Bone& forearm = models.front().bone(leftForearm);
    // 1.2 radians is a bend of about 69 degrees.
    forearm.orientation = forearm.orientation * Quaternion::axisAngle({1.0, 0.0, 0.0}, 1.2);
    // At the export scale, and with y and z negated, this offset becomes (0.30, 0.05, -0.12) in
    // the file.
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
  // Built in memory, so the node tree can be checked directly, without a file or a reader in
  // between.
  const tinygltf::Model document =
      buildGltfDocument(model, decodePaletteTextures(archive), exportScale, GltfContainer::Binary);
  ASSERT_EQ(document.scenes.size(), 1u);
  ASSERT_EQ(document.scenes[0].nodes.size(), 2u) << "the model's root and the skinned mesh's node";
  const tinygltf::Node& root = document.nodes[static_cast<size_t>(document.scenes[0].nodes[0])];
  EXPECT_EQ(root.name, model.name);
  // In glTF's x, y, z, w order this is a half turn about x, which takes (x, y, z) to (x, -y, -z).
  // exportedPositions makes the same change of signs by hand, so the two have to change together.
  EXPECT_EQ(root.rotation, (std::vector<double>{1.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(root.scale, (std::vector<double>{exportScale, exportScale, exportScale}));
  const tinygltf::Node& holder = document.nodes[static_cast<size_t>(document.scenes[0].nodes[1])];
  // tinygltf marks a missing reference with -1, so both indices are checked before they are used
  // to index the document.
  ASSERT_GE(holder.skin, 0);
  ASSERT_GE(holder.mesh, 0);
  // glTF ignores the transform of a node that carries a skinned mesh and places the vertices by
  // the joints alone, so the node stands beside the root and is expected to have none.
  EXPECT_TRUE(holder.translation.empty() && holder.rotation.empty() && holder.scale.empty());
  const tinygltf::Skin& skin = document.skins[static_cast<size_t>(holder.skin)];
  ASSERT_EQ(skin.joints.size(), model.bones.size());
  for (size_t b = 0; b < model.bones.size(); ++b) {
    // Joint b has to be the node of bone b: vertices name joints by their place in this list, so
    // with equal order a bone's index is also its joint's index.
    EXPECT_EQ(document.nodes[static_cast<size_t>(skin.joints[b])].name, model.bones[b].name);
    EXPECT_LT(document.nodes[static_cast<size_t>(skin.joints[b])].mesh, 0) << "no rigid part beside the skin";
  }
  size_t indices = 0;
  for (const tinygltf::Primitive& primitive : document.meshes[static_cast<size_t>(holder.mesh)].primitives) {
    EXPECT_EQ(primitive.attributes.count("JOINTS_0"), 1u);
    EXPECT_EQ(primitive.attributes.count("WEIGHTS_0"), 1u);
    indices += document.accessors[static_cast<size_t>(primitive.indices)].count;
  }
  // The indices are summed over all primitives, so the split into primitives is free, but a
  // triangle lost or written twice changes the total.
  EXPECT_EQ(indices, model.skin->indices.size());
}

// The skin's positions as the model places them (posed, or at rest), in glTF's axes and scale.
std::vector<Vector3> exportedPositions(const Model& model, const std::vector<float>& positions) {
  std::vector<Vector3> points;
  // Adding to v, and not subtracting from the size, keeps the unsigned arithmetic right for an
  // empty list: 0 + 2 < 0 is false, while 0 - 2 would wrap round to a huge number.
  for (size_t v = 0; v + 2 < positions.size(); v += 3) {
    const Vector3 scene = Vector3(positions[v], positions[v + 1], positions[v + 2]) + model.position;
    // For example, a vertex at the origin of a model placed at (30, -5, 12) comes out at (0.30,
    // 0.05, -0.12).
    points.emplace_back(scene.x * exportScale, -scene.y * exportScale, -scene.z * exportScale);
  }
  return points;
}

// The largest distance from a triangle corner of the scene to the nearest of points.
double farthestCorner(const ImportScene& scene, const std::vector<Vector3>& points) {
  // The search runs one way only: each corner needs a point near it, but a point that no corner
  // uses goes unnoticed. A scene without triangles gives 0 and would pass any upper bound, so
  // callers also check the triangle count or a lower bound. An empty list of points gives 1e30.
  double farthest = 0.0;
  for (const ImportTriangle& triangle : scene.triangles) {
    for (const ImportCorner& corner : triangle.corners) {
      double nearest = 1e30;
      for (const Vector3& p : points) nearest = std::min(nearest, (p - corner.position).length());
      farthest = std::max(farthest, nearest);
    }
  }
  return farthest;
}

// Exported as .glb and .gltf, the validator finds nothing. Read back as the program reads its
// own exports (the bones at the rest orientations their extras give), every triangle corner
// lies where the skin's rest pose puts it; read as any viewer reads it (the extras left out),
// where the program draws it posed.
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
  // Fills the skin's posed positions from the bones as they now stand, so it has to run before
  // those positions are read below. The model is const, but the skin behind its pointer is
  // written.
  poseSkinnedMesh(model);
  const std::vector<Vector3> posed = exportedPositions(model, model.skin->posed.positions);
  const std::vector<Vector3> rest = exportedPositions(model, model.skin->positions);
  for (const std::string& file : files) {
    ImportScene scene;
    std::string error;
    ASSERT_TRUE(readGltfFile(file, scene, error)) << error;
    EXPECT_TRUE(scene.skinned);
    ASSERT_EQ(scene.triangles.size() * 3, model.skin->indices.size()) << file;
    EXPECT_LT(farthestCorner(scene, rest), 1e-4) << file << ": a corner lies away from the rest pose";
  }
  tinygltf::Model document;
  tinygltf::TinyGLTF loader;
  std::string error;
  std::string warning;
  // files[0] is the .glb of the pair, which is why the binary loader is used.
  ASSERT_TRUE(loader.LoadBinaryFromFile(&document, &error, &warning, files[0])) << error;
  for (tinygltf::Node& node : document.nodes) {
    // Nodes whose extras are no object have nothing to remove, and reading them as an object would
    // not be valid.
    if (!node.extras.IsObject()) continue;
    // The object is copied, changed and stored back whole, so the node's other extras stay as they
    // were.
    tinygltf::Value::Object extras = node.extras.Get<tinygltf::Value::Object>();
    extras.erase("restOrientation");
    node.extras = tinygltf::Value(std::move(extras));
  }
  ImportScene scene;
  // The edited document is read from memory with external files refused, so everything it needs
  // has to be inside its bytes.
  ASSERT_TRUE(readGltfBytes(gltftest::glbBytes(document), "", ExternalFiles::Refused, scene, error)) << error;
  // Some corner must lie more than ten model units from the rest pose. Without this, the next
  // check could pass on a file that lost its pose, if the drawn mesh had lost it too.
  EXPECT_GT(farthestCorner(scene, rest), 0.1) << "the pose shows";
  EXPECT_LT(farthestCorner(scene, posed), 1e-4) << "a corner lies away from every drawn vertex";
}

// A hands character skinned by one triangle on each finger bone, posed with curled fingers:
// the fingers' nodes sit at their joint offsets, so the file is valid and reads back posed as
// the program draws it.
TEST(SkinnedHandsExport, FingersAtTheirJointOffsetsReadBackPosedAsDrawn) {
  std::string pattern = (fs::temp_directory_path() / "glilvan-skinned-hands-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const std::vector<uint8_t> archive = writeArchive(handsCharacter());
  std::vector<Model> models;
  std::string error;
  ASSERT_TRUE(buildSceneModel(models, archive, error)) << error;
  Model& model = models.front();
  auto skin = std::make_shared<SkinnedMesh>();
  // The triangles are placed with the frames of the unbent model, so this has to run before the
  // fingers are curled: the positions it stores are the skin's rest positions.
  visitBoneFrames(model, [&](const Bone& bone, const Matrix4& frame) {
    const auto index = static_cast<uint32_t>(&bone - model.bones.data());
    // Only the bones after the first humanBoneCount get a triangle, so every exported vertex
    // follows one of the fingers.
    if (index < humanBoneCount) return;
    // Taken before the three vertices are added, so it is the index of the first of them: 0 for
    // the first finger bone, 3 for the second.
    const auto first = static_cast<uint32_t>(skin->vertexCount());
    // One corner sits on the joint and two at the bone's far end, set apart sideways, so the
    // triangle has an area and shows both where the joint is and how it turns.
    for (const Vector3& corner :
         {Vector3{0.0, 0.0, 0.0}, Vector3{2.0, 0.0, bone.length}, Vector3{-2.0, 1.0, bone.length}}) {
      const Vector4 at = transformPoint(frame, corner.x, corner.y, corner.z);
      skin->positions.insert(skin->positions.end(),
                             {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)});
      skin->colors.insert(skin->colors.end(), {1.0f, 0.5f, 0.5f, 1.0f});
      skin->texCoords.insert(skin->texCoords.end(), {0.0f, 0.0f});
      // Only the first of the four influences counts. The others name bone 0 with no weight, and
      // the weights add up to 1.
      skin->bones.push_back({static_cast<uint8_t>(index), 0, 0, 0});
      skin->weights.push_back({1.0f, 0.0f, 0.0f, 0.0f});
    }
    // The range has to be added before its indices, because the current size of the index list is
    // where it starts. The second finger bone gives start 3, count 3 and vertices 3 to 5.
    skin->ranges.push_back({SkinnedKind::Opaque, 0, static_cast<int>(index),
                            static_cast<uint32_t>(skin->indices.size()), 3, first, first + 2});
    skin->indices.insert(skin->indices.end(), {first, first + 1, first + 2});
  });
  // Attached while the bones still stand as they did when the vertices were placed; the bends
  // below then count as pose.
  attachSkin(model, skin);
  for (int i = humanBoneCount; i < model.boneCount(); ++i) {
    // Each finger bone turns by 0.4 radians, about 23 degrees, relative to its parent, so the curl
    // adds up along a finger.
    model.bone(i).orientation = model.bone(i).orientation * Quaternion::axisAngle({1.0, 0.0, 0.0}, 0.4);
  }
  model.bone(18).orientation = model.bone(18).orientation * Quaternion::axisAngle({0.0, 1.0, 0.0}, 0.5);
  const std::string file = (dir / "hands.glb").string();
  ASSERT_TRUE(exportGltfFile(model, archive, file, exportScale, error)) << error;
  std::string report;
  EXPECT_TRUE(validateGltfFiles({file}, report)) << report;
  poseSkinnedMesh(model);
  tinygltf::Model document;
  tinygltf::TinyGLTF loader;
  std::string warning;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&document, &error, &warning, file)) << error;
  // Without the rest orientations the reader takes the file's pose as the rest.
  for (tinygltf::Node& node : document.nodes) {
    if (!node.extras.IsObject()) continue;
    tinygltf::Value::Object extras = node.extras.Get<tinygltf::Value::Object>();
    extras.erase("restOrientation");
    node.extras = tinygltf::Value(std::move(extras));
  }
  ImportScene scene;
  ASSERT_TRUE(readGltfBytes(gltftest::glbBytes(document), "", ExternalFiles::Refused, scene, error)) << error;
  // One triangle for each bone that the visit above did not pass over, thirty in all. It also
  // makes sure that the distance checks below have corners to measure.
  ASSERT_EQ(scene.triangles.size(), 30u);
  EXPECT_GT(farthestCorner(scene, exportedPositions(model, model.skin->positions)), 0.01) << "the pose shows";
  EXPECT_LT(farthestCorner(scene, exportedPositions(model, model.skin->posed.positions)), 1e-4);
  fs::remove_all(dir);
}

// The textured corners' coordinates, sorted: those into an image, as read.
std::vector<std::array<double, 2>> texturedCoordinates(const ImportScene& scene) {
  std::vector<std::array<double, 2>> coordinates;
  for (const ImportTriangle& triangle : scene.triangles) {
    // The material's sign is tested first, because a triangle without a material has a negative
    // index that must not reach the list.
    if (triangle.material < 0 || scene.materials[static_cast<size_t>(triangle.material)].image < 0) continue;
    for (const ImportCorner& corner : triangle.corners) coordinates.push_back(corner.uv);
  }
  // Sorting makes the result independent of the order in which triangles were written. Repeated
  // coordinates stay in, so a comparison also notices a corner that is missing or doubled.
  std::sort(coordinates.begin(), coordinates.end());
  return coordinates;
}

// The cut-outs go out with the character's own images, texel for texel, and the coordinates
// into them the file gave, in .glb and .gltf alike.
TEST_F(SkinnedExport, TheCutOutsCarryTheCharactersOwnImagesAndCoordinates) {
  ImportScene original;
  std::string error;
  ASSERT_TRUE(readGltfFile(source.string(), original, error)) << error;
  // Makes sure the loop over the original images has something to check.
  ASSERT_EQ(original.images.size(), 2u);
  for (const char* name : {"images.glb", "images.gltf"}) {
    const std::string file = (dir / name).string();
    ASSERT_TRUE(exportGltfFile(models.front(), archive, file, exportScale, error)) << error;
    ImportScene scene;
    ASSERT_TRUE(readGltfFile(file, scene, error)) << error;
    ASSERT_EQ(scene.images.size(), original.images.size()) << name;
    for (const RgbaImage& image : original.images) {
      // Images are matched by size and texels wherever they stand in the list, so the export may
      // write them in another order.
      const bool found = std::any_of(scene.images.begin(), scene.images.end(), [&](const RgbaImage& written) {
        return written.width == image.width && written.height == image.height && written.rgba == image.rgba;
      });
      EXPECT_TRUE(found) << name << ": an image of " << image.width << " by " << image.height
                         << " is not written as it is";
    }
    for (const ImportMaterial& material : scene.materials) {
      // Materials without an image are not cut-outs, and no alpha mode is demanded of them.
      if (material.image < 0) continue;
      EXPECT_EQ(material.alphaMode, AlphaMode::Mask) << name;
      EXPECT_DOUBLE_EQ(material.alphaCutoff, 0.5) << name;
    }
    // Compared as exact doubles: the coordinates have to pass through import and export without
    // any rounding.
    EXPECT_EQ(texturedCoordinates(scene), texturedCoordinates(original)) << name;
  }
}

// ilvan-archive export takes a glTF model as the program opens it, and writes it skinned.
TEST_F(SkinnedExport, TheExportCommandOpensAGltfModelSkinned) {
  const char* build = std::getenv("GLILVAN_BUILD_DIR");
  ASSERT_NE(build, nullptr) << "GLILVAN_BUILD_DIR names the build tree";
  const fs::path out = dir / "out.glb";
  // The single quotes keep the shell from splitting a path that contains spaces.
  const std::string command =
      "'" + std::string(build) + "/ilvan-archive' export '" + source.string() + "' '" + out.string() + "'";
  const int status = std::system(command.c_str());
  // system returns a wait status, not an exit code. The exit code in it has a meaning only if the
  // command ended normally, so that is tested first.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string report;
  EXPECT_TRUE(validateGltfFiles({out.string()}, report)) << report;
  ImportScene scene;
  std::string error;
  ASSERT_TRUE(readGltfFile(out.string(), scene, error)) << error;
  EXPECT_TRUE(scene.skinned);
  // The command opens the source file by itself, without the fixture's bend or move, so the
  // triangle count is compared and not the positions.
  EXPECT_EQ(scene.triangles.size() * 3, models.front().skin->indices.size());
}

}  // namespace
