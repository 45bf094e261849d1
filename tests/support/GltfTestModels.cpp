#include "support/GltfTestModels.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <tuple>

namespace gltftest {

const NameStyle mixamoNames{
    "mixamorig:Hips", "mixamorig:Spine", "mixamorig:Spine1", "mixamorig:Neck", "mixamorig:Head",
    "mixamorig:HeadTop_End", "mixamorig:LeftShoulder", "mixamorig:LeftArm", "mixamorig:LeftForeArm",
    "mixamorig:LeftHand", "mixamorig:LeftHandMiddle1", "mixamorig:RightShoulder", "mixamorig:RightArm",
    "mixamorig:RightForeArm", "mixamorig:RightHand", "mixamorig:RightHandMiddle1", "mixamorig:LeftUpLeg",
    "mixamorig:LeftLeg", "mixamorig:LeftFoot", "mixamorig:LeftToeBase", "mixamorig:RightUpLeg",
    "mixamorig:RightLeg", "mixamorig:RightFoot", "mixamorig:RightToeBase"};
const NameStyle unrealNames{"pelvis",   "spine_01",    "spine_02",    "neck_01",     "head",      "head_end",
                            "clavicle_l", "upperarm_l", "lowerarm_l", "hand_l",      "middle_01_l", "clavicle_r",
                            "upperarm_r", "lowerarm_r", "hand_r",     "middle_01_r", "thigh_l",   "calf_l",
                            "foot_l",     "ball_l",     "thigh_r",    "calf_r",      "foot_r",    "ball_r"};
const NameStyle blenderNames{"Hips",       "Spine",      "Chest",     "Neck",      "Head",      "Head.end",
                             "shoulder.L", "upper_arm.L", "forearm.L", "hand.L",    "f_middle.L", "shoulder.R",
                             "upper_arm.R", "forearm.R", "hand.R",    "f_middle.R", "thigh.L",   "shin.L",
                             "foot.L",     "toe.L",      "thigh.R",   "shin.R",    "foot.R",    "toe.R"};
const NameStyle bipedNames{"Bip01 Pelvis",     "Bip01 Spine",    "Bip01 Spine1",   "Bip01 Neck",
                           "Bip01 Head",       "Bip01 HeadNub",  "Bip01 L Clavicle", "Bip01 L UpperArm",
                           "Bip01 L Forearm",  "Bip01 L Hand",   "Bip01 L Finger0", "Bip01 R Clavicle",
                           "Bip01 R UpperArm", "Bip01 R Forearm", "Bip01 R Hand",   "Bip01 R Finger0",
                           "Bip01 L Thigh",    "Bip01 L Calf",   "Bip01 L Foot",    "Bip01 L Toe0",
                           "Bip01 R Thigh",    "Bip01 R Calf",   "Bip01 R Foot",    "Bip01 R Toe0"};
const NameStyle namelessNames{"Bone",     "Bone.001", "Bone.002", "Bone.003", "Bone.004", "Bone.005",
                              "Bone.006", "Bone.007", "Bone.008", "Bone.009", "Bone.010", "Bone.011",
                              "Bone.012", "Bone.013", "Bone.014", "Bone.015", "Bone.016", "Bone.017",
                              "Bone.018", "Bone.019", "Bone.020", "Bone.021", "Bone.022", "Bone.023"};

std::vector<Joint> humanoid(const NameStyle& n) {
  const auto side = [](double sign, const Vector3& v) { return Vector3{sign * v.x, v.y, v.z}; };
  std::vector<Joint> joints{
      {n[Hips], -1, {0.0, 1.0, 0.0}},  {n[Spine], Hips, {0.0, 0.1, 0.0}}, {n[Chest], Spine, {0.0, 0.25, 0.0}},
      {n[Neck], Chest, {0.0, 0.25, 0.0}}, {n[Head], Neck, {0.0, 0.1, 0.0}}, {n[HeadEnd], Head, {0.0, 0.2, 0.0}}};
  for (const double sign : {1.0, -1.0}) {
    const int shoulder = static_cast<int>(joints.size());
    const int offset = sign > 0 ? 0 : RShoulder - LShoulder;
    joints.push_back({n[LShoulder + offset], Chest, side(sign, {0.05, 0.2, 0.0})});
    joints.push_back({n[LUpperArm + offset], shoulder, side(sign, {0.12, 0.0, 0.0})});
    joints.push_back({n[LForeArm + offset], shoulder + 1, side(sign, {0.28, -0.02, 0.0})});
    joints.push_back({n[LHand + offset], shoulder + 2, side(sign, {0.25, 0.0, 0.02})});
    joints.push_back({n[LFinger + offset], shoulder + 3, side(sign, {0.08, 0.0, 0.0})});
  }
  for (const double sign : {1.0, -1.0}) {
    const int upLeg = static_cast<int>(joints.size());
    const int offset = sign > 0 ? 0 : RUpLeg - LUpLeg;
    joints.push_back({n[LUpLeg + offset], Hips, side(sign, {0.1, -0.05, 0.0})});
    joints.push_back({n[LLeg + offset], upLeg, side(sign, {0.0, -0.45, 0.02})});
    joints.push_back({n[LFoot + offset], upLeg + 1, side(sign, {0.0, -0.42, -0.02})});
    joints.push_back({n[LToe + offset], upLeg + 2, side(sign, {0.0, -0.06, 0.12})});
  }
  return joints;
}

void addFingersAndTwists(std::vector<Joint>& joints) {
  for (const auto& [hand, foreArm, sign, prefix] :
       {std::tuple{LHand, LForeArm, 1.0, "L"}, std::tuple{RHand, RForeArm, -1.0, "R"}}) {
    for (int finger = 0; finger < 4; ++finger) {
      int parent = hand;
      for (int segment = 0; segment < 3; ++segment) {
        const Vector3 offset = segment == 0 ? Vector3{sign * 0.07, 0.0, 0.03 - 0.02 * finger} : Vector3{sign * 0.03, 0.0, 0.0};
        joints.push_back({std::string(prefix) + "_Finger" + std::to_string(finger) + "_" + std::to_string(segment), parent, offset});
        parent = static_cast<int>(joints.size()) - 1;
      }
    }
    joints.push_back({std::string(prefix) + "_ForeArmTwist", foreArm, {sign * 0.12, 0.0, 0.0}});
  }
}

namespace {

Vector3 worldPosition(const std::vector<Joint>& joints, int joint) {
  Vector3 p;
  for (int j = joint; j >= 0; j = joints[static_cast<size_t>(j)].parent) p = p + joints[static_cast<size_t>(j)].offset;
  return p;
}

// A box of half-width r around the segment from a to b, each face split segments by segments;
// positions and triangle indices are appended.
void addBox(const Vector3& a, const Vector3& b, double r, int segments, std::vector<float>& positions,
            std::vector<float>& uvs, std::vector<unsigned>& indices) {
  const Vector3 lo{std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::min(a.z, b.z) - r};
  const Vector3 hi{std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, std::max(a.z, b.z) + r};
  // Each face: a corner and two edges, as a fixed axis and the two moving ones.
  for (int axis = 0; axis < 3; ++axis) {
    for (const bool high : {false, true}) {
      const int u = (axis + 1) % 3;
      const int v = (axis + 2) % 3;
      const auto first = static_cast<unsigned>(positions.size() / 3);
      for (int i = 0; i <= segments; ++i) {
        for (int j = 0; j <= segments; ++j) {
          double p[3];
          const double l[3] = {lo.x, lo.y, lo.z};
          const double h[3] = {hi.x, hi.y, hi.z};
          p[axis] = high ? h[axis] : l[axis];
          p[u] = l[u] + (h[u] - l[u]) * i / segments;
          p[v] = l[v] + (h[v] - l[v]) * j / segments;
          positions.insert(positions.end(), {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
          uvs.insert(uvs.end(), {static_cast<float>(i) / static_cast<float>(segments), static_cast<float>(j) / static_cast<float>(segments)});
        }
      }
      for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < segments; ++j) {
          const unsigned c = first + static_cast<unsigned>(i * (segments + 1) + j);
          const unsigned right = c + static_cast<unsigned>(segments + 1);
          if (high) {
            indices.insert(indices.end(), {c, right, c + 1, c + 1, right, right + 1});
          } else {
            indices.insert(indices.end(), {c, c + 1, right, c + 1, right + 1, right});
          }
        }
      }
    }
  }
}

// A square tube of half-width r along a to b to c, a ring every step, its vertices weighted to
// joint first up to blend before b and to joint second from blend after b, linearly between.
void addBlendedTube(const Vector3& a, const Vector3& b, const Vector3& c, double r, int first, int second,
                    std::vector<float>& positions, std::vector<float>& uvs, std::vector<uint16_t>& joints,
                    std::vector<float>& weights, std::vector<unsigned>& indices) {
  constexpr int rings = 25;
  constexpr double blend = 0.05;
  const Vector3 along = (c - a).normalized();
  const Vector3 u = along.cross({0.0, 0.0, 1.0}).normalized();
  const Vector3 v = along.cross(u);
  const double bend = (b - a).length();
  const double total = bend + (c - b).length();
  const std::array<Vector3, 4> square{u + v, u - v, u * -1.0 - v, v - u};
  for (int ring = 0; ring < rings; ++ring) {
    const double s = total * ring / (rings - 1);
    const Vector3 centre = s <= bend ? a + (b - a) * (s / bend) : b + (c - b) * ((s - bend) / (total - bend));
    const double w = std::clamp((s - bend + blend) / (2.0 * blend), 0.0, 1.0);
    for (const Vector3& corner : square) {
      const Vector3 p = centre + corner * r;
      positions.insert(positions.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
      uvs.insert(uvs.end(), {0.0f, 0.0f});
      joints.insert(joints.end(), {static_cast<uint16_t>(first), static_cast<uint16_t>(second), 0, 0});
      weights.insert(weights.end(), {static_cast<float>(1.0 - w), static_cast<float>(w), 0.0f, 0.0f});
    }
  }
  const auto base = static_cast<unsigned>(positions.size() / 3 - rings * 4);
  for (unsigned ring = 0; ring + 1 < rings; ++ring) {
    for (unsigned side = 0; side < 4; ++side) {
      const unsigned p = base + ring * 4 + side;
      const unsigned q = base + ring * 4 + (side + 1) % 4;
      indices.insert(indices.end(), {p, q, p + 4, q, q + 4, p + 4});
    }
  }
}

void appendBytes(tinygltf::Model& model, const void* data, size_t size) {
  if (model.buffers.empty()) model.buffers.emplace_back();
  std::vector<unsigned char>& buffer = model.buffers[0].data;
  while (buffer.size() % 4 != 0) buffer.push_back(0);
  const auto* bytes = static_cast<const unsigned char*>(data);
  buffer.insert(buffer.end(), bytes, bytes + size);
}

int addView(tinygltf::Model& model, const void* data, size_t size, int target) {
  if (model.buffers.empty()) model.buffers.emplace_back();
  appendBytes(model, "", 0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = model.buffers[0].data.size();
  view.byteLength = size;
  view.target = target;
  appendBytes(model, data, size);
  model.bufferViews.push_back(view);
  return static_cast<int>(model.bufferViews.size()) - 1;
}

int addIndexAccessor(tinygltf::Model& model, const std::vector<unsigned>& indices) {
  tinygltf::Accessor accessor;
  accessor.bufferView = addView(model, indices.data(), indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  accessor.count = indices.size();
  accessor.type = TINYGLTF_TYPE_SCALAR;
  model.accessors.push_back(accessor);
  return static_cast<int>(model.accessors.size()) - 1;
}

// A PNG of size by size pixels: an opaque colour with a see-through hole in the middle.
std::vector<unsigned char> checkerPng(int size, std::array<unsigned char, 3> color) {
  std::vector<unsigned char> pixels;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool hole = std::abs(2 * x - size) < size / 2 && std::abs(2 * y - size) < size / 2;
      pixels.insert(pixels.end(), {color[0], color[1], color[2], static_cast<unsigned char>(hole ? 0 : 255)});
    }
  }
  std::vector<unsigned char> png;
  stbi_write_png_to_func(
      [](void* context, void* data, int length) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + length);
      },
      &png, size, size, 4, pixels.data(), size * 4);
  return png;
}

void addTexturedMaterials(tinygltf::Model& model) {
  for (const std::array<unsigned char, 3> color : {std::array<unsigned char, 3>{200, 40, 40}, std::array<unsigned char, 3>{40, 40, 200}}) {
    const std::vector<unsigned char> png = checkerPng(32, color);
    tinygltf::Image image;
    image.mimeType = "image/png";
    image.bufferView = addView(model, png.data(), png.size(), 0);
    model.images.push_back(image);
    tinygltf::Texture texture;
    texture.source = static_cast<int>(model.images.size()) - 1;
    model.textures.push_back(texture);
    tinygltf::Material material;
    material.pbrMetallicRoughness.baseColorTexture.index = static_cast<int>(model.textures.size()) - 1;
    material.alphaMode = "MASK";
    model.materials.push_back(material);
  }
}

}  // namespace

int addFloatAccessor(tinygltf::Model& model, const std::vector<float>& values, int type, int target) {
  tinygltf::Accessor accessor;
  accessor.bufferView = addView(model, values.data(), values.size() * 4, target);
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  const int components = type == TINYGLTF_TYPE_VEC2 ? 2 : type == TINYGLTF_TYPE_VEC3 ? 3 : type == TINYGLTF_TYPE_VEC4 ? 4 : 16;
  accessor.count = values.size() / static_cast<size_t>(components);
  accessor.type = type;
  if (type == TINYGLTF_TYPE_VEC3) {
    accessor.minValues = {1e30, 1e30, 1e30};
    accessor.maxValues = {-1e30, -1e30, -1e30};
    for (size_t i = 0; i < values.size(); ++i) {
      accessor.minValues[i % 3] = std::min(accessor.minValues[i % 3], static_cast<double>(values[i]));
      accessor.maxValues[i % 3] = std::max(accessor.maxValues[i % 3], static_cast<double>(values[i]));
    }
  }
  model.accessors.push_back(accessor);
  return static_cast<int>(model.accessors.size()) - 1;
}

tinygltf::Model humanoidModel(const std::vector<Joint>& joints, const ModelOptions& options) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  tinygltf::Material plain;
  plain.pbrMetallicRoughness.baseColorFactor = {0.8, 0.6, 0.4, 1.0};
  model.materials.push_back(plain);
  if (options.textured) addTexturedMaterials(model);
  model.scenes.emplace_back();
  model.defaultScene = 0;
  tinygltf::Node armature;
  armature.name = "Armature";
  model.nodes.push_back(armature);
  model.scenes[0].nodes.push_back(0);
  const auto nodeOf = [](int joint) { return joint + 1; };
  for (size_t j = 0; j < joints.size(); ++j) {
    tinygltf::Node node;
    node.name = joints[j].name;
    node.translation = {joints[j].offset.x, joints[j].offset.y, joints[j].offset.z};
    model.nodes.push_back(node);
    const int parent = joints[j].parent < 0 ? 0 : nodeOf(joints[j].parent);
    model.nodes[static_cast<size_t>(parent)].children.push_back(nodeOf(static_cast<int>(j)));
  }
  std::vector<float> positions;
  std::vector<float> uvs;
  std::vector<float> weights;
  std::vector<uint16_t> jointIndices;
  std::vector<unsigned> indices;
  std::vector<std::vector<unsigned>> perJoint(joints.size());
  std::vector<int> childOf(joints.size(), -1);
  for (size_t j = joints.size(); j-- > 0;) {
    if (joints[j].parent >= 0) childOf[static_cast<size_t>(joints[j].parent)] = static_cast<int>(j);
  }
  for (size_t j = 0; j < joints.size(); ++j) {
    // Skinned boxes and boxes on mesh nodes are placed in the model's frame.
    const Vector3 at = options.skinned || options.meshNodes ? worldPosition(joints, static_cast<int>(j)) : Vector3{};
    const Vector3 end = childOf[j] >= 0 ? at + joints[static_cast<size_t>(childOf[j])].offset : at;
    std::vector<float> boxPositions;
    std::vector<float> boxUvs;
    std::vector<unsigned> boxIndices;
    if (options.skinned && options.blendedLeftArm && (j == LUpperArm || j == LForeArm)) {
      if (j == LUpperArm) {
        addBlendedTube(at, end, worldPosition(joints, LHand), 0.03, LUpperArm, LForeArm, positions, uvs, jointIndices,
                       weights, perJoint[j]);
      }
      continue;
    }
    addBox(at, end, 0.03, options.boxSegments, boxPositions, boxUvs, boxIndices);
    const auto first = static_cast<unsigned>(options.skinned ? positions.size() / 3 : 0);
    for (unsigned& index : boxIndices) index += first;
    if (options.skinned) {
      positions.insert(positions.end(), boxPositions.begin(), boxPositions.end());
      uvs.insert(uvs.end(), boxUvs.begin(), boxUvs.end());
      for (size_t v = 0; v < boxPositions.size() / 3; ++v) {
        jointIndices.insert(jointIndices.end(), {static_cast<uint16_t>(j), 0, 0, 0});
        weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
      }
      perJoint[j] = boxIndices;
    } else {
      tinygltf::Primitive primitive;
      primitive.attributes["POSITION"] = addFloatAccessor(model, boxPositions, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
      primitive.attributes["TEXCOORD_0"] = addFloatAccessor(model, boxUvs, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
      primitive.indices = addIndexAccessor(model, boxIndices);
      primitive.material = 0;
      primitive.mode = TINYGLTF_MODE_TRIANGLES;
      tinygltf::Mesh mesh;
      mesh.primitives.push_back(primitive);
      model.meshes.push_back(mesh);
      const int meshIndex = static_cast<int>(model.meshes.size()) - 1;
      if (options.meshNodes) {
        tinygltf::Node holder;
        holder.name = "Cube." + std::to_string(j);
        holder.mesh = meshIndex;
        // At the model's origin, where a suite leaves the origin of a part parented to a bone.
        holder.translation = {-at.x, -at.y, -at.z};
        model.nodes[static_cast<size_t>(nodeOf(static_cast<int>(j)))].children.push_back(static_cast<int>(model.nodes.size()));
        model.nodes.push_back(holder);
      } else {
        model.nodes[static_cast<size_t>(nodeOf(static_cast<int>(j)))].mesh = meshIndex;
      }
    }
  }
  if (!options.skinned) return model;
  const int position = addFloatAccessor(model, positions, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
  const int uv = addFloatAccessor(model, uvs, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
  const int weight = addFloatAccessor(model, weights, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
  tinygltf::Accessor jointAccessor;
  jointAccessor.bufferView = addView(model, jointIndices.data(), jointIndices.size() * 2, TINYGLTF_TARGET_ARRAY_BUFFER);
  jointAccessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
  jointAccessor.count = jointIndices.size() / 4;
  jointAccessor.type = TINYGLTF_TYPE_VEC4;
  model.accessors.push_back(jointAccessor);
  const int jointsAccessor = static_cast<int>(model.accessors.size()) - 1;
  tinygltf::Mesh mesh;
  // Plain boxes first; with textures the limbs' boxes (from the left shoulder on) are textured.
  std::array<std::vector<unsigned>, 3> byMaterial;
  for (size_t j = 0; j < joints.size(); ++j) {
    const size_t material = options.textured && j >= LShoulder && j < RoleCount ? 1 + (j % 2) : 0;
    byMaterial[material].insert(byMaterial[material].end(), perJoint[j].begin(), perJoint[j].end());
  }
  for (size_t material = 0; material < byMaterial.size(); ++material) {
    if (byMaterial[material].empty()) continue;
    tinygltf::Primitive primitive;
    primitive.attributes = {{"POSITION", position}, {"TEXCOORD_0", uv}, {"JOINTS_0", jointsAccessor}, {"WEIGHTS_0", weight}};
    primitive.indices = addIndexAccessor(model, byMaterial[material]);
    primitive.material = static_cast<int>(material);
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    mesh.primitives.push_back(primitive);
  }
  model.meshes.push_back(mesh);
  std::vector<float> inverseBind;
  tinygltf::Skin skin;
  for (size_t j = 0; j < joints.size(); ++j) {
    const Vector3 p = worldPosition(joints, static_cast<int>(j));
    inverseBind.insert(inverseBind.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(-p.x),
                                           static_cast<float>(-p.y), static_cast<float>(-p.z), 1});
    skin.joints.push_back(nodeOf(static_cast<int>(j)));
  }
  skin.inverseBindMatrices = addFloatAccessor(model, inverseBind, TINYGLTF_TYPE_MAT4, 0);
  model.skins.push_back(skin);
  tinygltf::Node body;
  body.name = "Body";
  body.mesh = 0;
  body.skin = 0;
  model.nodes.push_back(body);
  model.nodes[0].children.push_back(static_cast<int>(model.nodes.size()) - 1);
  return model;
}

tinygltf::Model singleBoxModel() {
  tinygltf::Model model;
  model.asset.version = "2.0";
  std::vector<float> positions;
  std::vector<float> uvs;
  std::vector<unsigned> indices;
  addBox({0.0, 0.0, 0.0}, {0.0, 1.8, 0.0}, 0.2, 1, positions, uvs, indices);
  tinygltf::Primitive primitive;
  primitive.attributes["POSITION"] = addFloatAccessor(model, positions, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
  primitive.indices = addIndexAccessor(model, indices);
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh mesh;
  mesh.primitives.push_back(primitive);
  model.meshes.push_back(mesh);
  tinygltf::Node node;
  node.name = "Statue";
  node.mesh = 0;
  model.nodes.push_back(node);
  model.scenes.emplace_back();
  model.scenes[0].nodes = {0};
  model.defaultScene = 0;
  return model;
}

std::vector<uint8_t> glbBytes(const tinygltf::Model& model) {
  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  writer.WriteGltfSceneToStream(&model, out, false, true);
  const std::string text = out.str();
  return {text.begin(), text.end()};
}

std::string gltfJson(const tinygltf::Model& model) {
  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  writer.WriteGltfSceneToStream(&model, out, true, false);
  return out.str();
}

}  // namespace gltftest
