/*
 * Reads a glTF model into an ImportScene of joints, materials, images and triangles placed as the
 * scene shows them. The bytes are inspected, loaded by tinygltf through callbacks that limit files
 * and images, freed of meshopt compression, and then converted. Conversion first walks the node
 * tree for scene transforms, then picks the joints and materials, and last reads each mesh node's
 * primitives, whose weights refer to those joints. Limits on accessor values, image bytes and
 * triangles run across the whole model. On a failed conversion the scene is emptied and the
 * message escaped.
 */
#include "gltf/GltfRead.h"

#include <stb_image.h>
#include <sys/stat.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "gltf/Affine.h"
#include "gltf/GltfInspection.h"
#include "gltf/MeshoptViews.h"
#include "gltf/PrintableText.h"
#include "model/SafeFileRead.h"

namespace {

// Limits that keep a hostile model from exhausting memory: an accessor may hold 4M values
// (32 MB as doubles) and a model a million triangles (about 300 MB as read), far more than
// a character that the archive's few thousand triangles stand for needs.
constexpr size_t maxAccessorValues = size_t{1} << 22;
// Counted over the whole scene, so a mesh shown by several nodes counts once for each of them.
constexpr size_t maxTriangles = size_t{1} << 20;
// As much as sixteen accessors of the largest size. Reading the same accessor again counts again.
constexpr size_t maxModelValues = size_t{1} << 26;
// A square image of this side takes 256 MB as RGBA, a quarter of maxImageBytes.
constexpr int maxImageSide = 8192;
// The most all of a model's images may decode to (8-bit RGBA): sixteen 4096-pixel squares.
// Without it one small, well-compressed image named again and again decodes to any size.
constexpr size_t maxImageBytes = size_t{1} << 30;
// Counted from the scene's roots, which are at depth 0.
constexpr int maxNodeDepth = 1024;

using tinygltf::Model;

// What the file callbacks receive as their user pointer.
struct FileAccess {
  ExternalFiles external;
};

// With external files refused, each path is reported as absent without touching the disk. Folders
// and devices do not count as files.
bool fileExists(const std::string& path, void* user) {
  if (static_cast<FileAccess*>(user)->external == ExternalFiles::Refused) return false;
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Paths are used as written: no shell-style expansion of what a model names.
std::string expandFilePath(const std::string& path, void*) { return path; }

// Repeats the refusal made in fileExists, so that nothing is read even if the loader has not asked
// there first. out is filled only once the read has succeeded.
bool readWholeFile(std::vector<unsigned char>* out, std::string* error, const std::string& path, void* user) {
  if (static_cast<FileAccess*>(user)->external == ExternalFiles::Refused) {
    *error = path + ": external files are not read here";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (readRegularFile(path, gltfModelFileLimit, bytes, *error) != FileReadResult::Read) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

// Fails whatever it is asked to write, so the loader cannot change the disk through this callback.
bool writeWholeFile(std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
  *error = "the importer writes no files";
  return false;
}

// What is left, while a model loads, of what its images may decode to.
struct ImageBudget {
  // Only goes down: loadImage takes each image's decoded size from it. readModel makes a new
  // budget for each model.
  size_t bytesLeft = maxImageBytes;
};

// Decodes an image to 8-bit RGBA, refusing one too large to use, or too large for what the
// model's other images have left of the budget, before decoding it.
bool loadImage(tinygltf::Image* image, const int index, std::string* error, std::string*, int, int,
               const unsigned char* bytes, int size, void* user) {
  // stbi_info reads just the image's header, so both limits below are applied before memory for
  // the pixels is taken.
  int width = 0;
  int height = 0;
  int channels = 0;
  const std::string name = "image " + std::to_string(index);
  if (stbi_info_from_memory(bytes, size, &width, &height, &channels) == 0) {
    *error = name + " cannot be decoded: " + stbi_failure_reason();
    return false;
  }
  if (width < 1 || height < 1 || width > maxImageSide || height > maxImageSide) {
    *error = name + " is " + std::to_string(width) + " by " + std::to_string(height) + " pixels, more than " +
             std::to_string(maxImageSide) + " a side";
    return false;
  }
  ImageBudget& budget = *static_cast<ImageBudget*>(user);
  // Four bytes a pixel, whatever the file stores. A 4096-pixel square takes 67,108,864 bytes, so
  // sixteen of them use up the budget exactly and any further image is refused. The side limit
  // keeps the product at 2^28 or less.
  const size_t decodedBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (decodedBytes > budget.bytesLeft) {
    *error = "the model's images decode to more than " + std::to_string(maxImageBytes >> 20) +
             " MB in all (from " + name + " on), too much to import";
    return false;
  }
  budget.bytesLeft -= decodedBytes;
  // The last argument asks for four channels, while channels still receives the file's own count.
  // That is why component is set to 4 below and not to channels.
  unsigned char* pixels = stbi_load_from_memory(bytes, size, &width, &height, &channels, 4);
  if (pixels == nullptr) {
    *error = name + " cannot be decoded: " + stbi_failure_reason();
    return false;
  }
  image->width = width;
  image->height = height;
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  // The pixels are copied because the decoder's buffer has to be given back through
  // stbi_image_free.
  image->image.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  return true;
}

// The size of one component. 0 marks a type that readAccessor refuses, such as double, so
// component() is not called with it.
int componentBytes(int componentType) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

// The number of values in one element. 0 marks a type that readAccessor refuses, such as a 2 by 2
// or 3 by 3 matrix.
int typeComponents(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
  }
}

// One component at p, as a double: normalised integers map to 0..1 (or -1..1).
double component(const uint8_t* p, int componentType, bool normalized) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      // A signed type reaches one further below zero than above it: -128 / 127 is about -1.008, so
      // the result is raised to -1.
      const auto v = static_cast<int8_t>(*p);
      return normalized ? std::max(v / 127.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? *p / 255.0 : *p;
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t v = 0;
      // Copied with memcpy, here and below, because p need not be aligned for the wider type.
      std::memcpy(&v, p, 2);
      return normalized ? std::max(v / 32767.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t v = 0;
      std::memcpy(&v, p, 2);
      return normalized ? v / 65535.0 : v;
    }
    // The normalised flag is not applied to this type. A double holds each 32-bit integer exactly,
    // so vertex indices come through unchanged.
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
      uint32_t v = 0;
      std::memcpy(&v, p, 4);
      return v;
    }
    // Float is the one type left, since readAccessor has refused those that componentBytes gives
    // no size for.
    default: {
      float v = 0.0f;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

// The values of an accessor, components per element as its type says; every byte it names
// is checked to lie inside its buffer view and buffer.
struct AccessorData {
  // Stored element after element: with three components, value 1 of element 2 is at 2 * 3 + 1 = 7.
  std::vector<double> values;
  size_t count = 0;
  int components = 0;

  // Not bounds-checked: element must be below count and c below components.
  double at(size_t element, int c) const { return values[element * static_cast<size_t>(components) + static_cast<size_t>(c)]; }
};

// The model being read and how many more accessor values it may read in all, so that one
// large mesh used by many nodes cannot multiply the work without end.
struct Source {
  const Model& model;
  // Taken from by readAccessor, also for an accessor that has no buffer view and reads as zeros.
  size_t valuesLeft = maxModelValues;
};

// Decodes the whole accessor into doubles, so callers need not deal with storage types, strides or
// normalisation. The checks go from the accessor to its view and then to its buffer, and each
// index is tested before it is used. data may already have its count and components set when this
// returns false.
bool readAccessor(Source& source, int index, AccessorData& data, std::string& error) {
  const Model& model = source.model;
  const std::string name = "accessor " + std::to_string(index);
  if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) {
    error = name + " does not exist";
    return false;
  }
  const tinygltf::Accessor& accessor = model.accessors[static_cast<size_t>(index)];
  const int bytes = componentBytes(accessor.componentType);
  data.components = typeComponents(accessor.type);
  data.count = accessor.count;
  if (bytes == 0 || data.components == 0) {
    error = name + " has a component type or element type the importer does not read";
    return false;
  }
  if (accessor.sparse.isSparse) {
    error = name + " is sparse, which the importer does not read";
    return false;
  }
  // Divides instead of multiplying, so a huge count cannot overflow. An accessor of 4 by 4
  // matrices may hold 4,194,304 / 16 = 262,144 elements.
  if (data.count > maxAccessorValues / static_cast<size_t>(data.components)) {
    error = name + " holds " + std::to_string(data.count) + " elements, too many to import";
    return false;
  }
  const size_t values = data.count * static_cast<size_t>(data.components);
  if (values > source.valuesLeft) {
    error = "the model's accessors hold more than " + std::to_string(maxModelValues) + " values in all, too many to import";
    return false;
  }
  source.valuesLeft -= values;
  if (accessor.bufferView < 0) {  // no view: all zeros
    data.values.assign(values, 0.0);
    return true;
  }
  if (static_cast<size_t>(accessor.bufferView) >= model.bufferViews.size()) {
    error = name + " names buffer view " + std::to_string(accessor.bufferView) + ", which does not exist";
    return false;
  }
  const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(accessor.bufferView)];
  if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) {
    error = name + ": its buffer view names buffer " + std::to_string(view.buffer) + ", which does not exist";
    return false;
  }
  const std::vector<unsigned char>& buffer = model.buffers[static_cast<size_t>(view.buffer)].data;
  const size_t elementBytes = static_cast<size_t>(bytes) * static_cast<size_t>(data.components);
  // A stride of 0 means that the elements are packed end to end.
  const size_t stride = view.byteStride != 0 ? view.byteStride : elementBytes;
  // The length is compared with what the offset leaves, since adding the two could wrap round.
  // dataFits below is worked out the same way.
  const bool viewFits = view.byteOffset <= buffer.size() && view.byteLength <= buffer.size() - view.byteOffset;
  // The loader refuses a stride over 252 bytes, so with the count limited the size below
  // cannot overflow.
  const bool strideFits = stride >= elementBytes;
  // The last element needs no padding after it: three elements of 12 bytes at a stride of 16 need
  // 16 * 2 + 12 = 44 bytes. An empty accessor is handled apart because count - 1 would wrap.
  const size_t needed = data.count == 0 ? 0 : stride * (data.count - 1) + elementBytes;
  const bool dataFits =
      accessor.byteOffset <= view.byteLength && needed <= view.byteLength - accessor.byteOffset;
  if (!viewFits || !strideFits || !dataFits) {
    error = name + " reaches past the end of its buffer view or buffer";
    return false;
  }
  data.values.assign(values, 0.0);
  const uint8_t* base = buffer.data() + view.byteOffset + accessor.byteOffset;
  for (size_t e = 0; e < data.count; ++e) {
    for (int c = 0; c < data.components; ++c) {
      data.values[e * static_cast<size_t>(data.components) + static_cast<size_t>(c)] =
          component(base + e * stride + static_cast<size_t>(c * bytes), accessor.componentType, accessor.normalized);
    }
  }
  return true;
}

// True for an empty list, so callers check the number of values as well.
bool allFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// A unit quaternion from four finite numbers, not all zero; none otherwise.
std::optional<Quaternion> unitQuaternion(const std::vector<double>& values) {
  if (values.size() != 4 || !allFinite(values)) return std::nullopt;
  Quaternion q{values[0], values[1], values[2], values[3]};
  q.normalize();
  // In a unit quaternion the length of the vector part and the size of w add up to at least 1. A
  // sum of 0.5 or less therefore shows that normalising did not produce one, which it cannot do
  // from four zeros.
  if (!q.isFinite() || !(q.v().length() + std::fabs(q.w) > 0.5)) return std::nullopt;
  return q;
}

// The rest orientation a node's extras give its bone ({"restOrientation": [x, y, z, w]}, as
// the program's own export writes it); none when they give none or the node has a matrix.
std::optional<Quaternion> extrasRestOrientation(const tinygltf::Node& node) {
  // localTransform prefers a matrix to the separate parts, so a rest orientation beside one would
  // not take effect.
  if (node.matrix.size() == 16 || !node.extras.IsObject() || !node.extras.Has("restOrientation")) return std::nullopt;
  const tinygltf::Value& value = node.extras.Get("restOrientation");
  if (!value.IsArray() || value.ArrayLen() != 4) return std::nullopt;
  std::vector<double> components;
  for (size_t i = 0; i < 4; ++i) {
    // One entry that is not a number discards all four.
    if (!value.Get(static_cast<int>(i)).IsNumber()) return std::nullopt;
    components.push_back(value.Get(static_cast<int>(i)).GetNumberAsDouble());
  }
  return unitQuaternion(components);
}

// The node's transform in its parent's; a node that gives its bone's rest orientation is
// placed at rest, so a posed export of the program's own reads in its rest pose.
Affine localTransform(const tinygltf::Node& node) {
  // A matrix with a value that is not finite is passed over. The separate parts are used then, and
  // each keeps its default when it is missing, has the wrong number of values or is not finite.
  if (node.matrix.size() == 16 && allFinite(node.matrix)) {
    std::array<double, 16> m{};
    std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
    return affineFromMatrix(m);
  }
  Vector3 t;
  Quaternion r = identity;
  Vector3 s{1.0, 1.0, 1.0};
  if (node.translation.size() == 3 && allFinite(node.translation)) t = {node.translation[0], node.translation[1], node.translation[2]};
  // The rest orientation wins over the node's own rotation, which collectJoints keeps as the
  // joint's pose.
  if (const std::optional<Quaternion> rest = extrasRestOrientation(node)) {
    r = *rest;
  } else if (node.rotation.size() == 4 && allFinite(node.rotation)) {
    r = {node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]};
    r.normalize();
    if (!r.isFinite()) r = identity;
  }
  if (node.scale.size() == 3 && allFinite(node.scale)) s = {node.scale[0], node.scale[1], node.scale[2]};
  return affineFromTrs(t, r, s);
}

// The scene's nodes, parents before children, with their scene transforms.
struct SceneNodes {
  // The joints are numbered, and the triangles added, in this order.
  std::vector<int> order;       // visited nodes
  std::vector<int> parent;      // per node; -1 for a root or an unvisited node
  std::vector<bool> visited;    // per node
  // Left at the default Affine for an unvisited node.
  std::vector<Affine> global;   // per node
};

// Takes the default scene, or the first one when the file's choice is absent or out of range. The
// node indices are returned unchecked, as walkScene tests them.
std::vector<int> sceneRoots(const Model& model) {
  if (!model.scenes.empty()) {
    const size_t scene = model.defaultScene >= 0 && static_cast<size_t>(model.defaultScene) < model.scenes.size()
                             ? static_cast<size_t>(model.defaultScene)
                             : 0;
    return model.scenes[scene].nodes;
  }
  // Without scenes, the roots are the nodes that no node names as a child. Nodes that form a
  // closed loop have no root among them and are not visited.
  std::vector<bool> isChild(model.nodes.size(), false);
  for (const tinygltf::Node& node : model.nodes) {
    for (const int child : node.children) {
      if (child >= 0 && static_cast<size_t>(child) < isChild.size()) isChild[static_cast<size_t>(child)] = true;
    }
  }
  std::vector<int> roots;
  for (size_t i = 0; i < isChild.size(); ++i) {
    if (!isChild[i]) roots.push_back(static_cast<int>(i));
  }
  return roots;
}

// Walks depth first with a stack of its own, so a deep hierarchy does not use up the call stack.
// Children are pushed only after their parent has its scene transform, so theirs can be worked out
// as soon as they are taken off.
bool walkScene(const Model& model, SceneNodes& nodes, std::string& error) {
  const size_t count = model.nodes.size();
  nodes.parent.assign(count, -1);
  nodes.visited.assign(count, false);
  nodes.global.assign(count, Affine{});
  struct Pending {
    int node;
    int parent;
    int depth;
  };
  std::vector<Pending> stack;
  for (const int root : sceneRoots(model)) stack.push_back({root, -1, 0});
  // What is pushed last is taken first, so the roots are reversed here and children are pushed
  // backwards below. Children 4 and 7 go on as 7, 4 and come off as 4, 7, the file's order.
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    if (next.node < 0 || static_cast<size_t>(next.node) >= count) {
      error = "the scene names node " + std::to_string(next.node) + ", which does not exist";
      return false;
    }
    const auto index = static_cast<size_t>(next.node);
    // This test is also what ends the walk when children lead back to a node above them.
    if (nodes.visited[index]) continue;  // a node reached twice keeps its first place
    if (next.depth > maxNodeDepth) {
      error = "the node hierarchy is more than " + std::to_string(maxNodeDepth) + " levels deep";
      return false;
    }
    nodes.visited[index] = true;
    nodes.parent[index] = next.parent;
    const Affine local = localTransform(model.nodes[index]);
    nodes.global[index] = next.parent < 0 ? local : nodes.global[static_cast<size_t>(next.parent)] * local;
    nodes.order.push_back(next.node);
    const std::vector<int>& children = model.nodes[index].children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, next.node, next.depth + 1});
  }
  return true;
}

// The skins that the scene's mesh nodes use.
std::vector<int> usedSkins(const Model& model, const SceneNodes& nodes) {
  std::vector<int> skins;
  // Lists each skin once, in the order of the first mesh node that uses it. A skin index out of
  // range is left out here, and poseVertices treats its node as unskinned.
  for (const int node : nodes.order) {
    const tinygltf::Node& n = model.nodes[static_cast<size_t>(node)];
    if (n.mesh >= 0 && n.skin >= 0 && static_cast<size_t>(n.skin) < model.skins.size() &&
        std::find(skins.begin(), skins.end(), n.skin) == skins.end()) {
      skins.push_back(n.skin);
    }
  }
  return skins;
}

// The bone length a node's extras give ({"length": L}, L finite and not negative), scaled as
// the node's axes are in the scene; negative when they give none.
double extrasLength(const tinygltf::Node& node, const Affine& global) {
  if (!node.extras.IsObject() || !node.extras.Has("length")) return -1.0;
  const tinygltf::Value& value = node.extras.Get("length");
  if (!value.IsNumber()) return -1.0;
  const double length = value.GetNumberAsDouble();
  // The mean of the three axis lengths stands in for a scale that may differ by axis: 2, 2 and 5
  // give 3, so a length of 10 becomes 30.
  const double scale = (global.columns[0].length() + global.columns[1].length() + global.columns[2].length()) / 3.0;
  const double scaled = length * scale;
  // 0 is passed on as a given length, so only a negative result means that there is none.
  return std::isfinite(scaled) && length >= 0.0 ? scaled : -1.0;
}

// Whether node only holds its parent's geometry: a mesh with nothing below it, hung from a node
// with no mesh of its own, as suites write a part parented to a bone. Where it sits says
// nothing about the skeleton (it is often the model's origin).
bool holdsParentsMesh(const Model& model, const SceneNodes& nodes, int node) {
  const tinygltf::Node& n = model.nodes[static_cast<size_t>(node)];
  const int parent = nodes.parent[static_cast<size_t>(node)];
  // A root has no parent, so its mesh does not count as a held one.
  return n.mesh >= 0 && n.children.empty() && parent >= 0 && model.nodes[static_cast<size_t>(parent)].mesh < 0;
}

// Makes the joints: the scene's skin joints when a mesh is skinned, else every scene node
// but those that hold their parent's mesh.
// jointOfNode receives each node's joint index, -1 for a node that is none.
void collectJoints(const Model& model, const SceneNodes& nodes, ImportScene& scene, std::vector<int>& jointOfNode) {
  jointOfNode.assign(model.nodes.size(), -1);
  std::vector<bool> isJoint(model.nodes.size(), false);
  const std::vector<int> skins = usedSkins(model, nodes);
  // Decided once for the whole scene: a single skinned mesh is enough for nodes outside the skins
  // to be no joints.
  scene.skinned = !skins.empty();
  for (const int node : nodes.order) isJoint[static_cast<size_t>(node)] = !scene.skinned && !holdsParentsMesh(model, nodes, node);
  for (const int skin : skins) {
    for (const int joint : model.skins[static_cast<size_t>(skin)].joints) {
      // A skin joint that the scene does not reach has no scene transform and no place in the
      // order, so it does not become a joint.
      if (joint >= 0 && static_cast<size_t>(joint) < isJoint.size() && nodes.visited[static_cast<size_t>(joint)]) {
        isJoint[static_cast<size_t>(joint)] = true;
      }
    }
  }
  std::map<std::string, int> seenNames;
  for (const int node : nodes.order) {
    const auto index = static_cast<size_t>(node);
    if (!isJoint[index]) continue;
    ImportJoint joint;
    // seenNames counts names before anything is added to them. If nodes 3 and 7 are both called
    // Hand, the first keeps its name and the second becomes Hand (node 7).
    joint.name = model.nodes[index].name.empty() ? "node " + std::to_string(node) : model.nodes[index].name;
    // Names must tell joints apart for the mapping table and --map.
    if (seenNames[joint.name]++ > 0) joint.name += " (node " + std::to_string(node) + ")";
    // Climbs past nodes that are no joints: where a plain node lies between a hip and a knee
    // joint, the knee's parent is the hip. Parents come first in the order, so the hip already has
    // its joint index.
    int ancestor = nodes.parent[index];
    while (ancestor >= 0 && jointOfNode[static_cast<size_t>(ancestor)] < 0) ancestor = nodes.parent[static_cast<size_t>(ancestor)];
    joint.parent = ancestor < 0 ? -1 : jointOfNode[static_cast<size_t>(ancestor)];
    joint.position = nodes.global[index].translation;
    joint.rotation = rotationOf(nodes.global[index]);
    joint.length = extrasLength(model.nodes[index], nodes.global[index]);
    if (extrasRestOrientation(model.nodes[index])) {
      // localTransform has placed this node at rest, so the rotation written in the node, the pose
      // it was saved in, is kept apart here. A missing or unusable rotation counts as no turn.
      joint.pose = unitQuaternion(model.nodes[index].rotation).value_or(identity);
      // The first joint with a rest orientation sets the scale from its mean axis length, and
      // later ones leave it alone once it is not 0.
      if (scene.ownExportScale == 0.0) {
        const Affine& global = nodes.global[index];
        scene.ownExportScale = (global.columns[0].length() + global.columns[1].length() + global.columns[2].length()) / 3.0;
      }
    }
    // The index is the vector's size before the joint is added. The parent has a lower index, so
    // its entry already exists on the next line.
    jointOfNode[index] = static_cast<int>(scene.joints.size());
    if (joint.parent >= 0) scene.joints[static_cast<size_t>(joint.parent)].children.push_back(jointOfNode[index]);
    scene.joints.push_back(std::move(joint));
  }
}

// The nearest joint at or above node; -1 for none.
int jointAtOrAbove(const SceneNodes& nodes, const std::vector<int>& jointOfNode, int node) {
  while (node >= 0 && jointOfNode[static_cast<size_t>(node)] < 0) node = nodes.parent[static_cast<size_t>(node)];
  return node < 0 ? -1 : jointOfNode[static_cast<size_t>(node)];
}

// The vertex positions and normals of one primitive as the scene shows them, and the joint
// weights of each vertex.
struct PosedVertices {
  // In the scene's frame, with the same indices as the POSITION accessor.
  std::vector<Vector3> positions;
  // Of unit length, or the default Vector3 where the primitive has no normals or the turned one
  // has no usable length.
  std::vector<Vector3> normals;
  std::vector<std::array<JointWeight, 4>> weights;  // per vertex; unused entries have joint -1
};

bool readOptional(Source& source, const tinygltf::Primitive& primitive, const char* attribute, size_t count,
                  AccessorData& data, std::string& error) {
  const auto found = primitive.attributes.find(attribute);
  // A missing attribute is no failure: data stays as passed in, and callers see from its count of
  // 0 that nothing was read.
  if (found == primitive.attributes.end()) return true;
  if (!readAccessor(source, found->second, data, error)) return false;
  // More elements than vertices are accepted, but with fewer the callers' at() would read past the
  // end.
  if (data.count < count) {
    error = std::string(attribute) + " has fewer elements than POSITION";
    return false;
  }
  return true;
}

// Joint matrices of a skin: each joint's scene transform after its inverse bind matrix.
bool skinMatrices(Source& source, const SceneNodes& nodes, const tinygltf::Skin& skin, std::vector<Affine>& matrices,
                  std::string& error) {
  const Model& model = source.model;
  AccessorData inverseBind;
  // poseVertices calls this for each primitive, and the matrices are charged to the value limit
  // each time: 50 of them cost 800 values.
  if (skin.inverseBindMatrices >= 0) {
    if (!readAccessor(source, skin.inverseBindMatrices, inverseBind, error)) return false;
    // More matrices than joints are accepted, and the extra ones stay unused.
    if (inverseBind.components != 16 || inverseBind.count < skin.joints.size()) {
      error = "a skin's inverse bind matrices are not one 4 by 4 matrix per joint";
      return false;
    }
  }
  matrices.assign(skin.joints.size(), Affine{});
  for (size_t i = 0; i < skin.joints.size(); ++i) {
    const int node = skin.joints[i];
    // poseVertices relies on this check as well when it looks up jointOfNode for a joint of the
    // skin.
    if (node < 0 || static_cast<size_t>(node) >= model.nodes.size()) {
      error = "a skin names node " + std::to_string(node) + ", which does not exist";
      return false;
    }
    Affine bind;
    if (skin.inverseBindMatrices >= 0) {
      std::array<double, 16> m{};
      for (size_t k = 0; k < 16; ++k) m[k] = inverseBind.at(i, static_cast<int>(k));
      bind = affineFromMatrix(m);
    }
    matrices[i] = nodes.global[static_cast<size_t>(node)] * bind;
  }
  return true;
}

// Puts each vertex where the scene shows it: blended over its skin's joints where it has usable
// weights, else moved by the node's own transform. Only the first set of joints and weights is
// read, so a vertex follows at most four joints.
bool poseVertices(Source& source, const SceneNodes& nodes, const std::vector<int>& jointOfNode, int node,
                  const tinygltf::Primitive& primitive, const AccessorData& positions, PosedVertices& posed,
                  std::string& error) {
  const Model& model = source.model;
  const size_t count = positions.count;
  AccessorData normals;
  AccessorData joints;
  AccessorData weights;
  if (!readOptional(source, primitive, "NORMAL", count, normals, error)) return false;
  const tinygltf::Node& n = model.nodes[static_cast<size_t>(node)];
  const bool skinned = n.skin >= 0 && static_cast<size_t>(n.skin) < model.skins.size();
  std::vector<Affine> matrices;
  if (skinned) {
    const tinygltf::Skin& skin = model.skins[static_cast<size_t>(n.skin)];
    if (!skinMatrices(source, nodes, skin, matrices, error) ||
        !readOptional(source, primitive, "JOINTS_0", count, joints, error) ||
        !readOptional(source, primitive, "WEIGHTS_0", count, weights, error)) {
      return false;
    }
  }
  // readOptional has already refused attributes that are too short, so the counts here tell
  // whether they are present at all. Without both of them a primitive is placed rigidly, even on a
  // node with a skin.
  const bool weighted = skinned && joints.count >= count && weights.count >= count && joints.components == 4 &&
                        weights.components == 4;
  const Affine& rigid = nodes.global[static_cast<size_t>(node)];
  // A mesh node that is no joint itself, such as one hung from a bone, goes with the nearest joint
  // above it.
  const int rigidJoint = jointAtOrAbove(nodes, jointOfNode, node);
  posed.positions.resize(count);
  posed.normals.resize(count);
  posed.weights.assign(count, {});
  const tinygltf::Skin* skin = skinned ? &model.skins[static_cast<size_t>(n.skin)] : nullptr;
  for (size_t v = 0; v < count; ++v) {
    const Vector3 p{positions.at(v, 0), positions.at(v, 1), positions.at(v, 2)};
    const Vector3 normal = normals.count >= count && normals.components >= 3
                               ? Vector3{normals.at(v, 0), normals.at(v, 1), normals.at(v, 2)}
                               : Vector3{};
    Vector3 position;
    Vector3 turned;
    double total = 0.0;
    for (int k = 0; weighted && k < 4; ++k) {
      const double w = weights.at(v, k);
      const double index = joints.at(v, k);
      // Both tests are written so that NaN fails them. The index has to be bounded before the
      // cast, as it picks a matrix below.
      if (!(w > 0.0) || !(index >= 0.0 && index < static_cast<double>(matrices.size()))) continue;
      const auto j = static_cast<size_t>(index);
      position = position + matrices[j].point(p) * w;
      turned = turned + matrices[j].direction(normal) * w;
      total += w;
      // A skin joint that the scene does not reach still moves the vertex but leaves its entry at
      // -1. Unused entries can therefore stand before used ones.
      const int joint = jointOfNode[static_cast<size_t>(skin->joints[j])];
      if (joint >= 0) posed.weights[v][static_cast<size_t>(k)] = {joint, w};
    }
    // Weights of 0.5 and 0.25 make a total of 0.75: the summed position is divided by that, and
    // the entries become 2/3 and 1/3. With no usable weight the total stays 0, and the node's own
    // transform places the vertex.
    if (total > 0.0) {
      position = position * (1.0 / total);
      // Each corner counts alike, whether or not its weights add up to 1.
      for (JointWeight& entry : posed.weights[v]) entry.weight /= total;
    } else {
      position = rigid.point(p);
      turned = rigid.direction(normal);
      if (rigidJoint >= 0) posed.weights[v][0] = {rigidJoint, 1.0};
    }
    // One sum tests all three coordinates, because a NaN or an infinity in any of them leaves it
    // not finite.
    if (!std::isfinite(position.x + position.y + position.z)) {
      error = "a vertex position is not a finite number";
      return false;
    }
    posed.positions[v] = position;
    // turned was not divided by total, since only its direction matters once it is brought to unit
    // length. A length close to 0 gives no direction to keep.
    const double length = turned.length();
    posed.normals[v] = length > 1e-12 && std::isfinite(length) ? turned * (1.0 / length) : Vector3{};
  }
  return true;
}

// The corner indices of the primitive's triangles, from its index accessor or in order.
bool triangleIndices(Source& source, const tinygltf::Primitive& primitive, size_t vertexCount,
                     std::vector<std::array<size_t, 3>>& triangles, std::string& error) {
  std::vector<size_t> indices;
  if (primitive.indices >= 0) {
    AccessorData data;
    if (!readAccessor(source, primitive.indices, data, error)) return false;
    if (data.components != 1) {
      error = "an index accessor is not scalar";
      return false;
    }
    indices.reserve(data.count);
    for (const double value : data.values) {
      // Everything later looked up by corner relies on this bound. The first test is negated so
      // that NaN is refused too.
      if (!(value >= 0.0) || value >= static_cast<double>(vertexCount)) {
        char named[64];
        std::snprintf(named, sizeof named, "%.17g", value);
        error = "an index names vertex " + std::string(named) + " of " + std::to_string(vertexCount);
        return false;
      }
      indices.push_back(static_cast<size_t>(value));
    }
  } else {
    for (size_t i = 0; i < vertexCount; ++i) indices.push_back(i);
  }
  // A triangle that names one vertex twice draws nothing (strips use them to join runs).
  const auto add = [&](size_t a, size_t b, size_t c) {
    if (a != b && b != c && a != c) triangles.push_back({a, b, c});
  };
  // A negative mode means that the file gave none, which glTF defines as triangles.
  const int mode = primitive.mode < 0 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
  if (mode == TINYGLTF_MODE_TRIANGLES) {
    // Indices left over at the end are dropped: seven of them make two triangles. The test adds to
    // i because subtracting 2 from the size of a short list would wrap.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) add(indices[i], indices[i + 1], indices[i + 2]);
  } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
    for (size_t i = 0; i + 2 < indices.size(); ++i) {
      // In a strip every other triangle runs the opposite way round, so its first two corners are
      // swapped to keep one facing. Indices 0, 1, 2, 3 give (0, 1, 2) and (2, 1, 3).
      if (i % 2 == 0) {
        add(indices[i], indices[i + 1], indices[i + 2]);
      } else {
        add(indices[i + 1], indices[i], indices[i + 2]);
      }
    }
  } else if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
    // Indices 0, 1, 2, 3 give (0, 1, 2) and (0, 2, 3). Points and lines match none of the three
    // modes and leave triangles empty, which readPrimitive passes over without an error.
    for (size_t i = 1; i + 1 < indices.size(); ++i) add(indices[0], indices[i], indices[i + 1]);
  }
  return true;
}

// Tells which TEXCOORD set the material's base colour texture uses; 0 when the primitive names no
// existing material.
int textureCoordinateSet(const Model& model, int material) {
  if (material < 0 || static_cast<size_t>(material) >= model.materials.size()) return 0;
  return model.materials[static_cast<size_t>(material)].pbrMetallicRoughness.baseColorTexture.texCoord;
}

// The skin weight of the three corners, summed per joint.
std::array<JointWeight, maxTriangleJoints> triangleWeights(const PosedVertices& posed, const std::array<size_t, 3>& corners) {
  std::array<JointWeight, maxTriangleJoints> total;
  for (const size_t corner : corners) {
    for (const auto& [joint, weight] : posed.weights[corner]) {
      // Goes on to the next entry instead of stopping, since a used one may still follow.
      if (joint < 0) continue;
      for (JointWeight& entry : total) {
        // A joint not met before takes the first free entry. With one corner wholly on joint 3,
        // one half on 3 and half on 5, and one wholly on 5, each joint comes to 1.5.
        if (entry.joint < 0) entry.joint = joint;
        if (entry.joint == joint) {
          entry.weight += weight;
          break;
        }
      }
    }
  }
  return total;
}

// Adds the triangles of one primitive, as placed by node, to the scene. A primitive without
// positions or without triangles is passed over and does not fail the import.
bool readPrimitive(Source& source, const SceneNodes& nodes, const std::vector<int>& jointOfNode, int node,
                   const tinygltf::Primitive& primitive, ImportScene& scene, std::string& error) {
  const Model& model = source.model;
  const auto position = primitive.attributes.find("POSITION");
  if (position == primitive.attributes.end()) return true;
  AccessorData positions;
  if (!readAccessor(source, position->second, positions, error)) return false;
  if (positions.components != 3) {
    error = "a POSITION accessor is not of three components";
    return false;
  }
  const size_t count = positions.count;
  std::vector<std::array<size_t, 3>> triangles;
  // The triangles are worked out first, so a primitive that yields none is dropped before its
  // vertices are posed and its other attributes read.
  if (!triangleIndices(source, primitive, count, triangles, error)) return false;
  if (triangles.empty()) return true;
  // scene.triangles already holds those of all earlier primitives, so the limit is on the model's
  // total.
  if (scene.triangles.size() + triangles.size() > maxTriangles) {
    error = "the model has more than " + std::to_string(maxTriangles) + " triangles";
    return false;
  }
  PosedVertices posed;
  AccessorData colors;
  AccessorData uvs;
  const std::string uvName = "TEXCOORD_" + std::to_string(textureCoordinateSet(model, primitive.material));
  if (!poseVertices(source, nodes, jointOfNode, node, primitive, positions, posed, error) ||
      !readOptional(source, primitive, "COLOR_0", count, colors, error) ||
      !readOptional(source, primitive, uvName.c_str(), count, uvs, error)) {
    return false;
  }
  const bool materialExists = primitive.material >= 0 && static_cast<size_t>(primitive.material) < model.materials.size();
  for (const std::array<size_t, 3>& corners : triangles) {
    ImportTriangle triangle;
    // collectMaterials adds one material for each of the model's, in the same order, so the file's
    // index also fits scene.materials. -1 stands for none.
    triangle.material = materialExists ? primitive.material : -1;
    triangle.weights = triangleWeights(posed, corners);
    for (size_t k = 0; k < 3; ++k) {
      const size_t v = corners[k];
      ImportCorner& corner = triangle.corners[k];
      corner.position = posed.positions[v];
      corner.normal = posed.normals[v];
      corner.weights = posed.weights[v];
      // A colour of three components leaves the fourth at the corner's default. A primitive
      // without colours has a count of 0 and leaves all four.
      for (int c = 0; c < std::min(colors.components, 4) && colors.count > 0; ++c) {
        const double value = colors.at(v, c);
        corner.color[static_cast<size_t>(c)] = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 1.0;
      }
      // Taken as written, so coordinates outside 0..1 are kept.
      if (uvs.count > 0 && uvs.components >= 2) corner.uv = {uvs.at(v, 0), uvs.at(v, 1)};
    }
    scene.triangles.push_back(triangle);
  }
  return true;
}

void collectMaterials(const Model& model, ImportScene& scene) {
  // Maps a model image to its place in scene.images, or to -1 if it is left out. With two images
  // of which the first is unusable, this holds -1 and 0.
  std::vector<int> imageIndex(model.images.size(), -1);
  for (size_t i = 0; i < model.images.size(); ++i) {
    const tinygltf::Image& image = model.images[i];
    // A negative side counts as 0 here, since the cast would turn it into a huge size.
    const size_t expected = static_cast<size_t>(std::max(image.width, 0)) * static_cast<size_t>(std::max(image.height, 0)) * 4;
    if (image.width < 1 || image.height < 1 || image.component != 4 || image.bits != 8 || image.image.size() != expected) {
      continue;
    }
    imageIndex[i] = static_cast<int>(scene.images.size());
    scene.images.push_back({image.width, image.height, image.image});
  }
  // No material is skipped, even one whose values are unusable, because triangles name materials
  // by index.
  for (const tinygltf::Material& m : model.materials) {
    ImportMaterial material;
    const std::vector<double>& factor = m.pbrMetallicRoughness.baseColorFactor;
    if (factor.size() == 4 && allFinite(factor)) {
      for (size_t c = 0; c < 4; ++c) material.baseColor[c] = std::clamp(factor[c], 0.0, 1.0);
    }
    // The way from material to image goes through a texture, and both indices are tested. If
    // either is out of range, the material keeps its default image.
    const int texture = m.pbrMetallicRoughness.baseColorTexture.index;
    if (texture >= 0 && static_cast<size_t>(texture) < model.textures.size()) {
      const int source = model.textures[static_cast<size_t>(texture)].source;
      if (source >= 0 && static_cast<size_t>(source) < imageIndex.size()) material.image = imageIndex[static_cast<size_t>(source)];
    }
    // A mode other than MASK or BLEND counts as opaque.
    material.alphaMode = m.alphaMode == "MASK" ? AlphaMode::Mask : m.alphaMode == "BLEND" ? AlphaMode::Blend : AlphaMode::Opaque;
    // The fallback of 0.5 is also glTF's default cutoff.
    material.alphaCutoff = std::isfinite(m.alphaCutoff) ? m.alphaCutoff : 0.5;
    material.unlit = m.extensions.count("KHR_materials_unlit") > 0;
    scene.materials.push_back(material);
  }
}

// The order of the steps matters: joints and triangles need the transforms of walkScene, and the
// triangles' weights need the joint numbers of collectJoints. scene has to arrive empty, because
// joint and image indices are taken from the sizes of its vectors.
bool convert(const Model& model, ImportScene& scene, std::string& error) {
  // One Source serves the whole model, so the limit on values spans all its meshes and skins.
  Source source{model};
  SceneNodes nodes;
  if (!walkScene(model, nodes, error)) return false;
  std::vector<int> jointOfNode;
  collectJoints(model, nodes, scene, jointOfNode);
  collectMaterials(model, scene);
  // A mesh that several nodes name is read once for each, since each node places it differently.
  for (const int node : nodes.order) {
    const int mesh = model.nodes[static_cast<size_t>(node)].mesh;
    if (mesh < 0) continue;
    if (static_cast<size_t>(mesh) >= model.meshes.size()) {
      error = "node " + std::to_string(node) + " names mesh " + std::to_string(mesh) + ", which does not exist";
      return false;
    }
    for (const tinygltf::Primitive& primitive : model.meshes[static_cast<size_t>(mesh)].primitives) {
      if (!readPrimitive(source, nodes, jointOfNode, node, primitive, scene, error)) {
        error = "mesh " + std::to_string(mesh) + ": " + error;
        return false;
      }
    }
  }
  if (scene.triangles.empty()) {
    error = "the model's scene has no triangles";
    return false;
  }
  return true;
}

// The slash is kept: models/hero.glb gives models/, while hero.glb alone gives a dot for the
// current folder.
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

bool readModel(const std::vector<uint8_t>& bytes, const std::string& baseDirectory, ExternalFiles external,
               ImportScene& scene, std::string& error) {
  // The loader takes the length as an unsigned int, and the cast below would cut a larger size
  // short.
  if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
    error = "the model is too large";
    return false;
  }
  InspectedGltf inspected;
  if (!inspectGltfBytes(bytes, inspected, error)) return false;
  // A reference and not a copy, so bytes and inspected both have to live until loading is done.
  const std::vector<uint8_t>& input = inspected.rewritten.empty() ? bytes : inspected.rewritten;
  FileAccess access{external};
  tinygltf::TinyGLTF loader;
  // The loader is given the address of access, and below that of images, so both have to live
  // through the load call.
  loader.SetFsCallbacks({fileExists, expandFilePath, readWholeFile, writeWholeFile, &access});
  ImageBudget images;
  loader.SetImageLoader(loadImage, &images);
  Model model;
  std::string loadError;
  std::string warning;
  const auto length = static_cast<unsigned int>(input.size());
  const bool loaded = inspected.binary
                          ? loader.LoadBinaryFromMemory(&model, &loadError, &warning, input.data(), length, baseDirectory)
                          : loader.LoadASCIIFromString(&model, &loadError, &warning,
                                                       reinterpret_cast<const char*>(input.data()), length, baseDirectory);
  if (!loaded) {
    while (!loadError.empty() && (loadError.back() == '\n' || loadError.back() == ' ')) loadError.pop_back();
    // The inspection refuses only models that require Draco. One that merely lists it as used can
    // still fail in the loader, and then this message tells the user more than the loader's own.
    const bool draco = std::count(model.extensionsUsed.begin(), model.extensionsUsed.end(), "KHR_draco_mesh_compression") > 0;
    error = draco ? dracoRefusal : loadError.empty() ? "not a glTF 2.0 model" : loadError;
    return false;
  }
  // Compressed views have to be decoded before the conversion, because readAccessor takes the
  // bytes of the buffers as plain values.
  return decodeMeshoptViews(model, error) && convert(model, scene, error);
}

}  // namespace

// Empties scene at the start and again on failure, so the caller does not get a half-read model.
bool readGltfBytes(const std::vector<uint8_t>& bytes, const std::string& baseDirectory, ExternalFiles external,
                   ImportScene& scene, std::string& error) {
  scene = ImportScene{};
  if (!readModel(bytes, baseDirectory, external, scene, error)) {
    // Messages quote the file's names and bytes: they go to a terminal escaped.
    error = printableText(error);
    scene = ImportScene{};
    return false;
  }
  return true;
}

// Files that the model names are looked for from its own folder. If the file at path cannot be
// read, scene is left as it was passed in.
bool readGltfFile(const std::string& path, ImportScene& scene, std::string& error) {
  std::vector<uint8_t> bytes;
  if (readRegularFile(path, gltfModelFileLimit, bytes, error) != FileReadResult::Read) {
    error = printableText(error);
    return false;
  }
  if (!readGltfBytes(bytes, folderOf(path), ExternalFiles::Read, scene, error)) {
    // readGltfBytes has already escaped its message, so only the path is escaped here; escaping
    // the whole line would treat the message twice.
    error = printableText(path) + ": " + error;
    return false;
  }
  return true;
}
