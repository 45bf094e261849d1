/*
 * Moves a primitive's vertices from mesh space into the scene, by linear blend skinning where the
 * node has a usable skin and by the node's own transform elsewhere. Joint matrices are built once
 * per call, then each vertex blends up to four of them. The choice between blended and rigid is
 * made per vertex, so both kinds can occur in one primitive. It relies on walkScene having filled
 * the scene transforms and on jointOfNode to turn skin joints into indices of the imported
 * skeleton.
 */
#include "gltf/GltfSkinning.h"

#include <tiny_gltf.h>

#include <cassert>
#include <cmath>

#include "gltf/GltfJoints.h"

namespace {

// Joint matrices of a skin: each joint's scene transform after its inverse bind matrix.
bool skinMatrices(AccessorSource& source, const SceneNodes& nodes, const tinygltf::Skin& skin,
                  std::vector<Affine>& matrices, std::string& error) {
  const tinygltf::Model& model = source.model;
  AccessorData inverseBind;
  if (skin.inverseBindMatrices >= 0) {
    if (!readAccessor(source, skin.inverseBindMatrices, inverseBind, error)) return false;
    // More matrices than joints are accepted, and the extra ones are not read.
    if (inverseBind.components != 16 || inverseBind.count < skin.joints.size()) {
      error = "a skin's inverse bind matrices are not one 4 by 4 matrix per joint";
      return false;
    }
  }
  // Kept in the order of skin.joints, because JOINTS_0 values index that list and not the model's
  // nodes.
  matrices.assign(skin.joints.size(), Affine{});
  for (size_t i = 0; i < skin.joints.size(); ++i) {
    const int node = skin.joints[i];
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
    // The inverse bind matrix applies first, taking the vertex into the joint's own space, and the
    // scene transform then carries it to where the joint stands.
    matrices[i] = nodes.global[static_cast<size_t>(node)] * bind;
  }
  return true;
}

}  // namespace

bool poseVertices(AccessorSource& source, const SceneNodes& nodes, const std::vector<int>& jointOfNode, int node,
                  const tinygltf::Primitive& primitive, const AccessorData& positions, PosedVertices& posed,
                  std::string& error) {
  assert(positions.components == 3);
  const tinygltf::Model& model = source.model;
  const size_t count = positions.count;
  AccessorData normals;
  AccessorData joints;
  AccessorData weights;
  if (!readOptional(source, primitive, "NORMAL", count, normals, error)) return false;
  const tinygltf::Node& n = model.nodes[static_cast<size_t>(node)];
  // A skin index past the end is no error: the node is treated as having no skin.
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
  // Counts and component sizes are checked once here so the loop can read four values for each
  // vertex. If any check fails, the whole primitive moves rigidly.
  const bool weighted = skinned && joints.count >= count && weights.count >= count && joints.components == 4 &&
                        weights.components == 4;
  const Affine& rigid = nodes.global[static_cast<size_t>(node)];
  const int rigidJoint = jointAtOrAbove(nodes, jointOfNode, node);
  posed.positions.resize(count);
  posed.normals.resize(count);
  posed.weights.assign(count, {});
  // Null without a skin; the loop reads it only when weighted holds, which implies skinned.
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
      // The negated comparisons also skip values that are not numbers. The bound covers
      // skin->joints as well, which has the same size as matrices.
      if (!(w > 0.0) || !(index >= 0.0 && index < static_cast<double>(matrices.size()))) continue;
      const auto j = static_cast<size_t>(index);
      position = position + matrices[j].point(p) * w;
      turned = turned + matrices[j].direction(normal) * w;
      total += w;
      // A joint with no entry in jointOfNode still moves the vertex and counts in total, but is
      // not listed among its weights.
      const int joint = jointOfNode[static_cast<size_t>(skin->joints[j])];
      if (joint >= 0) posed.weights[v][static_cast<size_t>(k)] = {joint, w};
    }
    if (total > 0.0) {
      // With weights 0.5 and 0.3 the total is 0.8: the summed position is divided by 0.8 and the
      // entries become 0.625 and 0.375. The normal needs no such division, since it is scaled to
      // unit length below.
      position = position * (1.0 / total);
      // Each corner counts alike, whether or not its weights add up to 1.
      for (JointWeight& entry : posed.weights[v]) entry.weight /= total;
    } else {
      // Also reached in a weighted primitive when all four influences of this vertex were skipped.
      position = rigid.point(p);
      turned = rigid.direction(normal);
      if (rigidJoint >= 0) posed.weights[v][0] = {rigidJoint, 1.0};
    }
    // One infinite or undefined coordinate makes the sum so too, so a single test covers all
    // three.
    if (!std::isfinite(position.x + position.y + position.z)) {
      error = "a vertex position is not a finite number";
      return false;
    }
    posed.positions[v] = position;
    const double length = turned.length();
    // Blended normals can cancel out, and an absent normal stays zero; the length test then gives
    // a zero normal instead of dividing by almost nothing.
    posed.normals[v] = length > 1e-12 && std::isfinite(length) ? turned * (1.0 / length) : Vector3{};
  }
  return true;
}
