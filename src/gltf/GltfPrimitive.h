#pragma once

#include <string>
#include <vector>

#include "gltf/GltfAccessor.h"
#include "gltf/GltfSceneNodes.h"
#include "gltf/ImportScene.h"

// Adds the triangles of one primitive of node's mesh to scene.triangles: a primitive of
// triangles, a strip or a fan (other modes and one without positions add none; a triangle
// naming one vertex twice is left out), its corners placed and weighted as poseVertices does,
// with their vertex colours (clamped to 0 .. 1, 1 where not finite) and the coordinates of
// the material's texture set. jointOfNode is what collectJoints gives. Returns false with
// error for an accessor that cannot be read, positions not of three components, an index
// accessor that is not scalar or an index naming no vertex, or a model of more
// than a million triangles.
bool readPrimitive(AccessorSource& source, const SceneNodes& nodes, const std::vector<int>& jointOfNode, int node,
                   const tinygltf::Primitive& primitive, ImportScene& scene, std::string& error);
