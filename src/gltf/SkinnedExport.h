#pragma once

#include <vector>

#include "gltf/GltfDocumentWriter.h"

struct Model;

// Adds model's skinned mesh to the document of its rigid export (the root node 0 turned into
// glTF's axes and scaled by scale, bone i at node 1 + i, posed): one mesh with a primitive per
// kind of triangle (cut-outs one per texture, over the character's own images, written as they
// are, with their tint as the base colour factor), skinned to the bone nodes with the rest pose as bind pose, on a node of its
// own that sceneNodes receives (glTF ignores the transforms above a skinned mesh's node, so it
// sits at the scene's root). Nothing for a model without a skin.
void addSkinnedMesh(DocumentWriter& writer, const Model& model, double scale, std::vector<int>& sceneNodes);
