/*
 * Works out where each node of a scene stands, with a depth-first walk that multiplies each node's
 * local transform onto its parent's scene transform. The walk keeps its own stack instead of
 * recursing, so a deep hierarchy costs heap memory and not call stack. Parents are placed before
 * their children are pushed, which makes the resulting order usable for any pass that needs a
 * parent's result first. Malformed transform values fall back to defaults, whereas a bad node
 * index or too deep a hierarchy ends the walk with an error.
 */
#include "gltf/GltfSceneNodes.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>

namespace {

// Roots stand at depth 0, so a node at depth 1024 is accepted and one at 1025 is refused.
constexpr int maxNodeDepth = 1024;

// The node's transform in its parent's; a node that gives its bone's rest orientation is
// placed at rest, so a posed export of the program's own reads in its rest pose.
Affine localTransform(const tinygltf::Node& node) {
  // A usable matrix wins over translation, rotation and scale. One with a value that is not finite
  // is ignored, and the separate parts are then tried, each with its own fallback.
  if (node.matrix.size() == 16 && allFinite(node.matrix)) {
    std::array<double, 16> m{};
    std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
    return affineFromMatrix(m);
  }
  Vector3 t;
  Quaternion r = identity;
  Vector3 s{1.0, 1.0, 1.0};
  if (node.translation.size() == 3 && allFinite(node.translation))
    t = {node.translation[0], node.translation[1], node.translation[2]};
  if (const std::optional<Quaternion> rest = extrasRestOrientation(node)) {
    r = *rest;
  } else if (node.rotation.size() == 4 && allFinite(node.rotation)) {
    r = {node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]};
    r.normalize();
    // A bad rotation would otherwise spread through the products to every node below this one.
    if (!r.isFinite()) r = identity;
  }
  if (node.scale.size() == 3 && allFinite(node.scale)) s = {node.scale[0], node.scale[1], node.scale[2]};
  return affineFromTrs(t, r, s);
}

std::vector<int> sceneRoots(const tinygltf::Model& model) {
  if (!model.scenes.empty()) {
    // A default scene of -1, or one past the end, selects scene 0.
    const size_t scene = model.defaultScene >= 0 && static_cast<size_t>(model.defaultScene) < model.scenes.size()
                             ? static_cast<size_t>(model.defaultScene)
                             : 0;
    return model.scenes[scene].nodes;
  }
  // Without scenes the roots are the nodes no other names as a child; nodes that only form a cycle
  // give no root and stay unvisited.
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

}  // namespace

bool allFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

std::optional<Quaternion> unitQuaternion(const std::vector<double>& values) {
  if (values.size() != 4 || !allFinite(values)) return std::nullopt;
  Quaternion q{values[0], values[1], values[2], values[3]};
  q.normalize();
  // A unit quaternion has |v| + |w| of at least 1, so 0.5 separates it from a near-zero result.
  // The negated test also refuses a sum that is not a number.
  if (!q.isFinite() || !(q.v().length() + std::fabs(q.w) > 0.5)) return std::nullopt;
  return q;
}

std::optional<Quaternion> extrasRestOrientation(const tinygltf::Node& node) {
  if (node.matrix.size() == 16 || !node.extras.IsObject() || !node.extras.Has("restOrientation")) return std::nullopt;
  const tinygltf::Value& value = node.extras.Get("restOrientation");
  if (!value.IsArray() || value.ArrayLen() != 4) return std::nullopt;
  std::vector<double> components;
  for (size_t i = 0; i < 4; ++i) {
    if (!value.Get(static_cast<int>(i)).IsNumber()) return std::nullopt;
    components.push_back(value.Get(static_cast<int>(i)).GetNumberAsDouble());
  }
  return unitQuaternion(components);
}

// The per-node arrays are reset here but order is only appended to, so nodes must come with an
// empty order.
bool walkScene(const tinygltf::Model& model, SceneNodes& nodes, std::string& error) {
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
  // The stack pops from its end: roots 3, 5 are turned into 5, 3 so that 3 is walked first.
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    if (next.node < 0 || static_cast<size_t>(next.node) >= count) {
      error = "the scene names node " + std::to_string(next.node) + ", which does not exist";
      return false;
    }
    const auto index = static_cast<size_t>(next.node);
    // This also ends cycles, and comes before the depth test so that a cycle back to a placed node
    // is dropped, not reported as too deep.
    if (nodes.visited[index]) continue;  // a node reached twice keeps its first place
    if (next.depth > maxNodeDepth) {
      error = "the node hierarchy is more than " + std::to_string(maxNodeDepth) + " levels deep";
      return false;
    }
    nodes.visited[index] = true;
    nodes.parent[index] = next.parent;
    const Affine local = localTransform(model.nodes[index]);
    // The parent's transform is already final, because a node is pushed only after its parent was
    // placed. The local transform is on the right, so it applies first.
    nodes.global[index] = next.parent < 0 ? local : nodes.global[static_cast<size_t>(next.parent)] * local;
    nodes.order.push_back(next.node);
    const std::vector<int>& children = model.nodes[index].children;
    // Pushed last to first, so the first child is popped next and its whole subtree is finished
    // before its sibling starts.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, next.node, next.depth + 1});
  }
  return true;
}
