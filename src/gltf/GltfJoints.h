#pragma once

#include <vector>

#include "gltf/GltfSceneNodes.h"
#include "gltf/ImportScene.h"

// Makes the scene's joints from the walked nodes, parents first: the joints of the skins the
// scene's mesh nodes use when any is skinned (scene.skinned), else every visited node but one
// that only holds its parent's mesh. Each is named after its node ("node N" for none; a name
// used before gets " (node N)"), placed and turned as the node is in the scene, linked to its
// nearest joint ancestor, with the length and, for the program's own export, the pose its
// node's extras give (the first such node's scale then becomes scene.ownExportScale).
// jointOfNode receives each node's joint index, -1 for a node that is none.
void collectJoints(const tinygltf::Model& model, const SceneNodes& nodes, ImportScene& scene,
                   std::vector<int>& jointOfNode);
// The nearest joint at or above node; -1 for none.
int jointAtOrAbove(const SceneNodes& nodes, const std::vector<int>& jointOfNode, int node);
