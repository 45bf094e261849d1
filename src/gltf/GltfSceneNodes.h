#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gltf/Affine.h"
#include "math/Quaternion.h"

namespace tinygltf {
class Model;
class Node;
}

// Whether every value is a finite number (true for none).
bool allFinite(const std::vector<double>& values);
// A unit quaternion from four finite numbers (x, y, z, w), not all zero; none otherwise.
std::optional<Quaternion> unitQuaternion(const std::vector<double>& values);
// The rest orientation a node's extras give its bone ({"restOrientation": [x, y, z, w]}, as
// the program's own export writes it); none when they give none or the node has a matrix.
std::optional<Quaternion> extrasRestOrientation(const tinygltf::Node& node);

// The scene's nodes, parents before children, with their scene transforms.
struct SceneNodes {
  std::vector<int> order;      // visited nodes
  std::vector<int> parent;     // per node; -1 for a root or an unvisited node
  std::vector<bool> visited;   // per node
  std::vector<Affine> global;  // per node
};

// Walks the model's default scene (its first when the default names none; with no scene,
// every node that is no node's child) depth first, children in their order: a node reached
// twice keeps its first place. Each node's transform is its matrix, or its translation,
// rotation and scale where they are finite; a node whose extras give its bone's rest
// orientation stands in it, so a posed export of the program's own reads in its rest pose.
// Returns false with error for a node that does not exist or a hierarchy more than 1024
// levels deep.
bool walkScene(const tinygltf::Model& model, SceneNodes& nodes, std::string& error);
