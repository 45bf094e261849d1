/*
 * Exports models through exportGltfFile, reads the files back with tinygltf and compares them with
 * the model in memory. Corner positions are worked out twice, by programPoint from the bone chain
 * and by nodeTransforms from the glTF node tree, and the two must agree after the change of axes
 * and scale. A test changes the model's pose before exporting, and that same changed model is then
 * the reference. The fixture gives each test its own temporary directory.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "archive/ArchiveWriter.h"
#include "gltf/GltfExport.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "model/TestArchives.h"
#include "support/GltfValidator.h"
#include "support/HandsCharacter.h"
#include "tools/SampleCharacter.h"

namespace fs = std::filesystem;

namespace {

// A model built from an archive without GL, as the export sees it.
struct BuiltModel {
  // Kept beside the models because the exporter and the texture decoding both take the archive's
  // bytes. It must stay declared before models: the constructor fills it first and then builds
  // from it.
  std::vector<uint8_t> bytes;
  std::vector<Model> models;

  explicit BuiltModel(const ArchiveDescription& description) : bytes(writeArchive(description)) {
    std::string error;
    EXPECT_TRUE(buildSceneModel(models, bytes, error)) << error;
  }
  // Needs a non-empty models, since a failed build is only recorded as a test failure by the
  // constructor. The reference lets a test change the very model it exports.
  Model& model() { return models.front(); }
};

tinygltf::Model readBack(const std::string& path) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model document;
  std::string error;
  std::string warning;
  // The test for .glb is case-sensitive; a path with another ending goes to the JSON loader.
  const bool binary = path.size() > 4 && path.substr(path.size() - 4) == ".glb";
  const bool loaded = binary ? loader.LoadBinaryFromFile(&document, &error, &warning, path)
                             : loader.LoadASCIIFromFile(&document, &error, &warning, path);
  EXPECT_TRUE(loaded) << error;
  // A loader warning fails the test too, even when the document loads.
  EXPECT_EQ(warning, "");
  return document;
}

// The values of a tightly packed float accessor.
std::vector<float> floats(const tinygltf::Model& document, int index) {
  const tinygltf::Accessor& accessor = document.accessors[static_cast<size_t>(index)];
  EXPECT_EQ(accessor.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
  const tinygltf::BufferView& view = document.bufferViews[static_cast<size_t>(accessor.bufferView)];
  // A stride of 0 means the elements follow each other without gaps, which the single copy below
  // depends on.
  EXPECT_EQ(view.byteStride, 0u);
  // Four VEC3 elements, for example, give 4 * 3 = 12 floats.
  const size_t count = accessor.count * static_cast<size_t>(tinygltf::GetNumComponentsInType(accessor.type));
  std::vector<float> values(count);
  // Copying avoids any demand on the alignment of the buffer's bytes. glTF stores little-endian
  // numbers, so this relies on a little-endian host.
  std::memcpy(values.data(),
              document.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset + accessor.byteOffset,
              count * sizeof(float));
  return values;
}

// Widens 16-bit and 32-bit indices to one type, so callers need not know which of them the
// exporter chose. Other component types fail the test.
std::vector<uint32_t> indices(const tinygltf::Model& document, int index) {
  const tinygltf::Accessor& accessor = document.accessors[static_cast<size_t>(index)];
  const tinygltf::BufferView& view = document.bufferViews[static_cast<size_t>(accessor.bufferView)];
  const unsigned char* data =
      document.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset + accessor.byteOffset;
  std::vector<uint32_t> values(accessor.count);
  for (size_t i = 0; i < accessor.count; ++i) {
    if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
      uint16_t value = 0;
      std::memcpy(&value, data + 2 * i, 2);
      values[i] = value;
    } else {
      EXPECT_EQ(accessor.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
      std::memcpy(&values[i], data + 4 * i, 4);
    }
  }
  return values;
}

// The rotation an orientation shows: the drawing's matrix of a zero quaternion is the identity.
Vector3 turned(const Quaternion& q, const Vector3& p) { return q.normSquared() > 0.0 ? q.rotate(p) : p; }

// Where a point of a bone's frame lies in the program's model space: the joints are chained
// as the drawing chains them (children at the parent's scaled length along its +z).
Vector3 programPoint(const Model& model, const Bone& bone, const Vector3& local) {
  // The bone's own scale applies to its own points only. It is not handed down to child bones;
  // they feel it just through where their joint lies.
  Vector3 point = turned(bone.orientation, local * bone.scale);
  for (const Bone* b = &bone; b->parent != nullptr; b = b->parent) {
    // At the start of each round the point is relative to b's joint. Adding the joint, stretched
    // by the parent's scale, brings it to the parent's origin, and the parent's turn then follows.
    // A joint at (0, 0, 10) in a parent of scale 2.5 shifts the point by 25 along z.
    point = point + b->jointInParent() * b->parent->scale;
    point = turned(b->parent->orientation, point);
  }
  // The model's position comes last, so no bone turns it.
  return point + model.position;
}

// A node's transform to the scene: p becomes translation + scale · rotation(p).
struct NodeTransform {
  Quaternion rotation = identity;
  double scale = 1.0;
  Vector3 translation;

  Vector3 apply(const Vector3& p) const { return translation + rotation.rotate(p) * scale; }
  // Chains a child node below this one. tinygltf leaves the vector of an absent property empty,
  // and such a property keeps the parent's value. The child's translation must go through apply()
  // with the parent's rotation and scale: below a scale of 0.01 with no rotation, a child at (0,
  // 0, 10) lands at z = 0.1.
  NodeTransform then(const tinygltf::Node& child) const {
    NodeTransform result = *this;
    const Vector3 t = child.translation.empty()
                          ? Vector3()
                          : Vector3(child.translation[0], child.translation[1], child.translation[2]);
    result.translation = apply(t);
    if (!child.rotation.empty())
      result.rotation =
          rotation * Quaternion(child.rotation[0], child.rotation[1], child.rotation[2], child.rotation[3]);
    // Reads the x scale alone, which is enough for uniform scales. expectDocumentMatches checks
    // that the root's three scales are equal and that the bones have none.
    if (!child.scale.empty()) result.scale = scale * child.scale[0];
    return result;
  }
};

// The scene transform of every node, from the scene's root down.
std::vector<NodeTransform> nodeTransforms(const tinygltf::Model& document) {
  // Sized before the walk, so the references passed down the recursion stay valid while entries
  // are filled in.
  std::vector<NodeTransform> transforms(document.nodes.size());
  std::function<void(int, const NodeTransform&)> visit = [&](int index, const NodeTransform& parent) {
    // A node's own transform has to be stored before its children are visited, because they build
    // on it.
    transforms[static_cast<size_t>(index)] = parent.then(document.nodes[static_cast<size_t>(index)]);
    for (int child : document.nodes[static_cast<size_t>(index)].children)
      visit(child, transforms[static_cast<size_t>(index)]);
  };
  visit(document.scenes[0].nodes[0], NodeTransform{});
  return transforms;
}

// The sRGB transfer curve, needed because glTF vertex colours are linear. Bytes up to 10 take the
// straight part (10 / 255 = 0.039, giving 0.0030); larger ones take the power part, where 128
// gives about 0.216 and 255 gives 1.
float linear(uint8_t srgb) {
  const double c = srgb / 255.0;
  return static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

class GltfExport : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "glilvan-gltf-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Checks the read-back document against the model it was exported from: the node tree, the
// rotations, the translations, where every corner lands, the vertex and triangle counts,
// the kinds of primitive with their materials and colours, and the textures' texels.
void expectDocumentMatches(const tinygltf::Model& document, const Model& model, const std::vector<uint8_t>& bytes,
                           double scale) {
  // The ASSERT lines guard the indexing further down. A failing one leaves only this function, and
  // the calling test goes on with its next step.
  ASSERT_EQ(document.scenes.size(), 1u);
  ASSERT_EQ(document.scenes[0].nodes, std::vector<int>{0});
  // One node for each bone and one more for the root above them.
  ASSERT_EQ(document.nodes.size(), model.bones.size() + 1);
  const tinygltf::Node& root = document.nodes[0];
  EXPECT_EQ(root.name, model.name);
  // x y z w of a half turn about x, which takes (1, 2, 3) to (1, -2, -3): the program's y and z
  // change sign in glTF's axes.
  EXPECT_EQ(root.rotation, (std::vector<double>{1.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(root.scale, (std::vector<double>{scale, scale, scale}));
  EXPECT_EQ(root.children, std::vector<int>{1});
  const std::vector<NodeTransform> transforms = nodeTransforms(document);
  const std::vector<PaletteTexture> textures = decodePaletteTextures(bytes);

  // The first two totals are counted from the model, the exported ones from the document; they are
  // compared after the last bone.
  size_t corners = 0;
  size_t triangles = 0;
  size_t exportedVertices = 0;
  size_t exportedTriangles = 0;
  for (size_t i = 0; i < model.bones.size(); ++i) {
    const Bone& bone = model.bones[i];
    const tinygltf::Node& node = document.nodes[i + 1];
    SCOPED_TRACE(bone.name);
    EXPECT_EQ(node.name, bone.name);
    std::vector<int> children;
    // The child pointers point into model.bones, so the difference from its start is the bone's
    // index; 1 more makes it the node's index.
    for (const Bone* child : bone.children) children.push_back(1 + static_cast<int>(child - model.bones.data()));
    EXPECT_EQ(node.children, children);
    // A glTF node's scale would pass to its children, which the program's bone scale does not. The
    // bone's scale therefore has to be in the vertex positions, and the corner checks below
    // confirm that it is.
    EXPECT_TRUE(node.scale.empty());
    // A bone sits at its parent's scaled tip, or at its scaled joint offset (a finger on the hand).
    const double lift = bone.parent != nullptr ? bone.parent->length * bone.parent->scale : 0.0;
    const Vector3 expectedTranslation = bone.parent == nullptr ? model.position
                                        : bone.jointOffset     ? *bone.jointOffset * bone.parent->scale
                                                               : Vector3(0.0, 0.0, lift);
    EXPECT_EQ(node.translation,
              (std::vector<double>{expectedTranslation.x, expectedTranslation.y, expectedTranslation.z}));
    ASSERT_EQ(node.rotation.size(), 4u);
    const Quaternion rotation(node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]);
    EXPECT_NEAR(rotation.normSquared(), 1.0, 1e-6);
    // Orientations in the model need not be of unit length, but glTF rotations must be. (0, 0.6,
    // 0, 1.6) has length 1.709 and is expected as (0, 0.351, 0, 0.936). A zero quaternion cannot
    // be normalised and is expected as the identity, matching turned().
    const double norm = std::sqrt(bone.orientation.normSquared());
    const Quaternion expected = norm > 0.0 ? Quaternion(bone.orientation.x / norm, bone.orientation.y / norm,
                                                        bone.orientation.z / norm, bone.orientation.w / norm)
                                           : identity;
    EXPECT_NEAR(rotation.x, expected.x, 1e-7);
    EXPECT_NEAR(rotation.y, expected.y, 1e-7);
    EXPECT_NEAR(rotation.z, expected.z, 1e-7);
    EXPECT_NEAR(rotation.w, expected.w, 1e-7);

    // A quad counts as four vertices and two triangles, the other kinds as three and one. Corners
    // shared between primitives are counted again for each.
    for (const Primitive& p : bone.primitives) {
      corners += p.code == opaqueQuadCode ? 4 : 3;
      triangles += p.code == opaqueQuadCode ? 2 : 1;
    }
    if (bone.primitives.empty()) {
      // tinygltf's value for a node without a mesh.
      EXPECT_EQ(node.mesh, -1);
      continue;
    }
    ASSERT_GE(node.mesh, 0);
    // Every archive corner, in the order the kinds are written, is one exported vertex.
    std::vector<const Primitive*> ordered;
    // Untextured kinds come first in this order, each keeping the archive's order within its kind.
    // Textured triangles follow, grouped by the texture their page uses.
    std::vector<int> order{opaqueTriangleCode, opaqueQuadCode, translucentTriangleCode};
    for (int code : order) {
      for (const Primitive& p : bone.primitives) {
        if (p.code == code) ordered.push_back(&p);
      }
    }
    for (int page = 0; page < 4; ++page) {
      for (const Primitive& p : bone.primitives) {
        if (p.code == texturedTriangleCode && pageTexture(p.texturePage) == page) ordered.push_back(&p);
      }
    }
    // Runs on across all glTF primitives of this mesh, so the archive primitives are matched one
    // after another without a gap or a repeat.
    size_t next = 0;
    for (const tinygltf::Primitive& primitive : document.meshes[static_cast<size_t>(node.mesh)].primitives) {
      EXPECT_EQ(primitive.mode, TINYGLTF_MODE_TRIANGLES);
      const std::vector<float> positions = floats(document, primitive.attributes.at("POSITION"));
      const std::vector<uint32_t> triangleCorners = indices(document, primitive.indices);
      exportedVertices += positions.size() / 3;
      exportedTriangles += triangleCorners.size() / 3;
      const tinygltf::Material& material = document.materials[static_cast<size_t>(primitive.material)];
      EXPECT_TRUE(material.doubleSided);
      EXPECT_EQ(material.extensions.count("KHR_materials_unlit"), 1u);
      size_t vertex = 0;
      // One glTF primitive can hold several archive primitives, so the vertices are used up 3 or 4
      // at a time: a quad takes vertices 0 to 3 and a triangle after it 4 to 6.
      while (vertex < positions.size() / 3) {
        // Stops before reading past the end when the document holds more vertices than the bone
        // has corners.
        ASSERT_LT(next, ordered.size());
        const Primitive& p = *ordered[next++];
        const int count = p.code == opaqueQuadCode ? 4 : 3;
        if (p.code == translucentTriangleCode) {
          EXPECT_EQ(material.alphaMode, "BLEND");
        } else if (p.code == texturedTriangleCode) {
          EXPECT_EQ(material.alphaMode, "MASK");
          EXPECT_EQ(material.alphaCutoff, 0.5);
        } else {
          EXPECT_EQ(material.alphaMode, "OPAQUE");
        }
        for (int corner = 0; corner < count; ++corner, ++vertex) {
          // The shift divides the stored offset by eight to get an index: offset 24 names vertex
          // 3.
          const MeshVertex& v = bone.vertices[static_cast<size_t>(p.vertexOffsets[corner] >> 3)];
          const Vector3 program = programPoint(model, bone, Vector3(v.x, v.y, v.z));
          const Vector3 exported = transforms[i + 1].apply(
              Vector3(positions[3 * vertex], positions[3 * vertex + 1], positions[3 * vertex + 2]));
          // glTF's y points up and its front faces +z: the program's y and z turned round, scaled.
          const double tolerance = 1e-5 * (1.0 + (program - model.position).length()) * scale;
          // The tolerance grows with the distance from the model's position, as float rounding
          // does: 99 units away at scale 0.01 it is 1e-5 * 100 * 0.01 = 1e-5.
          EXPECT_NEAR(exported.x, program.x * scale, tolerance);
          EXPECT_NEAR(exported.y, -program.y * scale, tolerance);
          EXPECT_NEAR(exported.z, -program.z * scale, tolerance);
          if (p.code == texturedTriangleCode) {
            const std::vector<float> uv = floats(document, primitive.attributes.at("TEXCOORD_0"));
            EXPECT_FLOAT_EQ(uv[2 * vertex], static_cast<float>(p.texCoords[corner][0] * model.uScale));
            EXPECT_FLOAT_EQ(uv[2 * vertex + 1], static_cast<float>(p.texCoords[corner][1] * model.vScale));
          } else {
            const std::vector<float> colors = floats(document, primitive.attributes.at("COLOR_0"));
            // Only translucent corners carry alpha, so their colours step by four floats and the
            // opaque ones by three.
            const size_t components = p.code == translucentTriangleCode ? 4 : 3;
            for (size_t c = 0; c < 3; ++c)
              EXPECT_FLOAT_EQ(colors[components * vertex + c], linear(p.colors[corner][c]));
            if (components == 4) {
              // 0.5 has an exact float value, so no tolerance is needed.
              EXPECT_EQ(colors[4 * vertex + 3], 0.5f);
            }
          }
        }
      }
      if (primitive.attributes.count("TEXCOORD_0") == 0) continue;
      // The cut-out's texture holds the palette's decoded image texel for texel.
      const int page = pageTexture(ordered[next - 1]->texturePage);
      const tinygltf::Texture& texture =
          document.textures[static_cast<size_t>(material.pbrMetallicRoughness.baseColorTexture.index)];
      const tinygltf::Image& image = document.images[static_cast<size_t>(texture.source)];
      EXPECT_EQ(image.mimeType, "image/png");
      EXPECT_EQ(image.width, textures[static_cast<size_t>(page)].width);
      EXPECT_EQ(image.height, textures[static_cast<size_t>(page)].height);
      EXPECT_EQ(image.image, textures[static_cast<size_t>(page)].rgba);
      const tinygltf::Sampler& sampler = document.samplers[static_cast<size_t>(texture.sampler)];
      EXPECT_EQ(sampler.magFilter, TINYGLTF_TEXTURE_FILTER_NEAREST);
      EXPECT_EQ(sampler.minFilter, TINYGLTF_TEXTURE_FILTER_NEAREST);
    }
    // Catches archive primitives that the mesh left out; the check inside the loop catches surplus
    // ones.
    EXPECT_EQ(next, ordered.size());
  }
  EXPECT_EQ(exportedVertices, corners);
  EXPECT_EQ(exportedTriangles, triangles);
}

// Each case builds its own model, changes it, exports it and compares the file with that changed
// model. The files stay in the directory until the end, so that the validator can take them all in
// one call.
TEST_F(GltfExport, EveryCaseIsValidAndReadsBackAsTheModel) {
  struct Case {
    const char* name;
    std::function<ArchiveDescription()> archive;
    std::function<void(Model&)> change;  // the pose and placement exported
    // The ending also selects the binary or the JSON form.
    const char* file;
    double scale;
  };
  const auto posed = [](Model& model) {
    // Applied as F3 applies a pose file: a turned head, a raised arm, a bone whose saved
    // orientation is not of unit length and one that is zero.
    model.readPose(
        "0.258819 0 0 0.965926 head\n0 0 0.5 0.8660254 l_arm_upper\n0 0.6 0 1.6 r_leg_upper\n0 0 0 0 l_hand\n");
  };
  const auto scaledAndMoved = [](Model& model) {
    // A scaled parent and a shrunken bone together show whether scale wrongly reaches child bones.
    // At export scale 2 the position (30, -40, 5) set below becomes (60, 80, -10) in the scene.
    model.bone(1).scale = 2.5;
    model.bone(3).scale = 0.5;
    model.position = Vector3(30.0, -40.0, 5.0);
    model.bone(1).orientation = Quaternion(0.0, 0.0, 0.0, 0.0);
  };
  const auto curledFingers = [](Model& model) {
    // The fingers' joint offsets are multiplied by this hand's scale, so their nodes must move out
    // by half as much again.
    model.bone(18).scale = 1.5;
    // A 30 degree turn about x for the bones from index 32 on.
    for (int i = 32; i < model.boneCount(); ++i) model.bone(i).orientation = Quaternion(0.2588190, 0.0, 0.0, 0.9659258);
  };
  const Case cases[] = {
      {"the sample in its bind pose, binary", sampleCharacter, [](Model&) {}, "bind.glb", defaultExportScale},
      {"the sample in its bind pose, JSON", sampleCharacter, [](Model&) {}, "bind.gltf", defaultExportScale},
      {"the sample posed, binary", sampleCharacter, posed, "posed.glb", defaultExportScale},
      {"the sample posed, JSON", sampleCharacter, posed, "posed.gltf", 1.0},
      {"every kind, two palettes, binary", testarchives::smallCharacter, [](Model&) {}, "kinds.glb", 0.5},
      {"every kind, two palettes, JSON", testarchives::smallCharacter, [](Model&) {}, "kinds.gltf", 0.5},
      {"scaled bones, moved model, zero orientation", testarchives::smallCharacter, scaledAndMoved, "moved.gltf", 2.0},
      {"fingers at their joint offsets, a scaled hand", handsCharacter, curledFingers, "hands.glb", defaultExportScale},
  };
  std::vector<std::string> files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuiltModel built(c.archive());
    // model() may not be called on an empty list, so this has to come before the change is
    // applied.
    ASSERT_FALSE(built.models.empty());
    c.change(built.model());
    const std::string path = (dir / c.file).string();
    std::string error;
    ASSERT_TRUE(exportGltfFile(built.model(), built.bytes, path, c.scale, error)) << error;
    expectDocumentMatches(readBack(path), built.model(), built.bytes, c.scale);
    files.push_back(path);
  }
  std::string report;
  EXPECT_TRUE(validateGltfFiles(files, report)) << report;
}

// The sample stands on the floor and upright once in glTF's axes: its lowest corner is at
// y = 0 and its head above its hip, its nose (the face's front) towards +z.
TEST_F(GltfExport, TheSampleStandsUprightOnTheFloorFacingPlusZ) {
  BuiltModel built(sampleCharacter());
  const std::string path = (dir / "sample.glb").string();
  std::string error;
  // Scale 1 keeps the document in the program's units, which the limits at the end of the test are
  // given in.
  ASSERT_TRUE(exportGltfFile(built.model(), built.bytes, path, 1.0, error)) << error;
  const tinygltf::Model document = readBack(path);
  const std::vector<NodeTransform> transforms = nodeTransforms(document);
  double lowest = 1e9;
  double highest = -1e9;
  Vector3 headCentre;
  double headFront = -1e9;
  for (size_t i = 1; i < document.nodes.size(); ++i) {
    const tinygltf::Node& node = document.nodes[i];
    // Nodes without a mesh, such as joints that draw nothing, have no corners to measure.
    if (node.mesh < 0) continue;
    for (const tinygltf::Primitive& primitive : document.meshes[static_cast<size_t>(node.mesh)].primitives) {
      const std::vector<float> positions = floats(document, primitive.attributes.at("POSITION"));
      for (size_t v = 0; v < positions.size(); v += 3) {
        const Vector3 p = transforms[i].apply(Vector3(positions[v], positions[v + 1], positions[v + 2]));
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
        if (node.name == "head") headFront = std::max(headFront, p.z);
      }
    }
    // The origin of the head's node, that is its joint, and not the middle of its corners.
    if (node.name == "head") headCentre = transforms[i].translation;
  }
  EXPECT_NEAR(lowest, 0.0, 1.0);
  EXPECT_GT(highest, 100.0);
  // With a highest corner at 170, for example, the head's joint must lie above 102.
  EXPECT_GT(headCentre.y, highest * 0.6);
  // Some corner of the head has to lie further along +z than its joint.
  EXPECT_GT(headFront - headCentre.z, 0.0);
}

// Covers an unsupported ending, a missing parent directory and a directory in the file's place.
// Each must return false with a message that begins with the path and leave the test directory as
// it was.
TEST_F(GltfExport, OtherNamesAndFailedWritesLeaveNothingBehind) {
  BuiltModel built(testarchives::smallCharacter());
  fs::create_directories(dir / "taken.glb");
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {(dir / "model.obj").string(), "must end in .glb or .gltf"},
      {(dir / "missing" / "model.glb").string(), "No such file or directory"},
      {(dir / "taken.glb").string(), "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(exportGltfFile(built.model(), built.bytes, c.path, 1.0, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Position 0 means that the message starts with the path, not merely that it mentions it.
    EXPECT_EQ(error.find(c.path), 0u) << error;
  }
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir)) entries.push_back(entry.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{"taken.glb"});
  // The listing above does not look inside directories, so a file left within taken.glb needs this
  // check of its own.
  EXPECT_TRUE(fs::is_empty(dir / "taken.glb"));
}

}  // namespace
