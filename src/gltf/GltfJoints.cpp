#include "gltf/GltfJoints.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace {

// The skins that the scene's mesh nodes use.
std::vector<int> usedSkins(const tinygltf::Model& model, const SceneNodes& nodes) {
  std::vector<int> skins;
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
  const double scale = (global.columns[0].length() + global.columns[1].length() + global.columns[2].length()) / 3.0;
  const double scaled = length * scale;
  return std::isfinite(scaled) && length >= 0.0 ? scaled : -1.0;
}

// Whether node only holds its parent's geometry: a mesh with nothing below it, hung from a node
// with no mesh of its own, as suites write a part parented to a bone. Where it sits says
// nothing about the skeleton (it is often the model's origin).
bool holdsParentsMesh(const tinygltf::Model& model, const SceneNodes& nodes, int node) {
  const tinygltf::Node& n = model.nodes[static_cast<size_t>(node)];
  const int parent = nodes.parent[static_cast<size_t>(node)];
  return n.mesh >= 0 && n.children.empty() && parent >= 0 && model.nodes[static_cast<size_t>(parent)].mesh < 0;
}

}  // namespace

void collectJoints(const tinygltf::Model& model, const SceneNodes& nodes, ImportScene& scene,
                   std::vector<int>& jointOfNode) {
  jointOfNode.assign(model.nodes.size(), -1);
  std::vector<bool> isJoint(model.nodes.size(), false);
  const std::vector<int> skins = usedSkins(model, nodes);
  scene.skinned = !skins.empty();
  for (const int node : nodes.order)
    isJoint[static_cast<size_t>(node)] = !scene.skinned && !holdsParentsMesh(model, nodes, node);
  for (const int skin : skins) {
    for (const int joint : model.skins[static_cast<size_t>(skin)].joints) {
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
    joint.name = model.nodes[index].name.empty() ? "node " + std::to_string(node) : model.nodes[index].name;
    // Names must tell joints apart for the mapping table and --map.
    if (seenNames[joint.name]++ > 0) joint.name += " (node " + std::to_string(node) + ")";
    int ancestor = nodes.parent[index];
    while (ancestor >= 0 && jointOfNode[static_cast<size_t>(ancestor)] < 0)
      ancestor = nodes.parent[static_cast<size_t>(ancestor)];
    joint.parent = ancestor < 0 ? -1 : jointOfNode[static_cast<size_t>(ancestor)];
    joint.position = nodes.global[index].translation;
    joint.rotation = rotationOf(nodes.global[index]);
    joint.length = extrasLength(model.nodes[index], nodes.global[index]);
    if (extrasRestOrientation(model.nodes[index])) {
      joint.pose = unitQuaternion(model.nodes[index].rotation).value_or(identity);
      if (scene.ownExportScale == 0.0) {
        const Affine& global = nodes.global[index];
        scene.ownExportScale =
            (global.columns[0].length() + global.columns[1].length() + global.columns[2].length()) / 3.0;
      }
    }
    jointOfNode[index] = static_cast<int>(scene.joints.size());
    if (joint.parent >= 0) scene.joints[static_cast<size_t>(joint.parent)].children.push_back(jointOfNode[index]);
    scene.joints.push_back(std::move(joint));
  }
}

int jointAtOrAbove(const SceneNodes& nodes, const std::vector<int>& jointOfNode, int node) {
  while (node >= 0 && jointOfNode[static_cast<size_t>(node)] < 0) node = nodes.parent[static_cast<size_t>(node)];
  return node < 0 ? -1 : jointOfNode[static_cast<size_t>(node)];
}
