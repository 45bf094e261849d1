#pragma once

#include <array>
#include <string>
#include <vector>

#include "gltf/GltfAccessor.h"
#include "gltf/GltfSceneNodes.h"
#include "gltf/ImportScene.h"
#include "math/Vector3.h"

// The vertex positions and normals of one primitive as the scene shows them, and the joint
// weights of each vertex.
struct PosedVertices {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;                     // unit; zero where the model gives none
  std::vector<std::array<JointWeight, 4>> weights;  // per vertex; unused entries have joint -1
};

// Places the primitive's vertices (positions, which hold three components an element) of
// node's mesh where the scene shows them. A vertex of a skinned node with four joints and
// weights is blended from its skin's joint matrices (each joint's scene transform after its
// inverse bind matrix), its weights then divided by their sum, so each corner counts alike;
// any other vertex, and one with no positive weight on a joint of the skin, moves with the
// node, weighted 1 to the nearest joint at or above it. Normals follow as directions.
// Returns false with error for an attribute or inverse bind matrices that cannot be read, a
// skin naming a node that does not exist, or a position that is not finite.
bool poseVertices(AccessorSource& source, const SceneNodes& nodes, const std::vector<int>& jointOfNode, int node,
                  const tinygltf::Primitive& primitive, const AccessorData& positions, PosedVertices& posed,
                  std::string& error);
