#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gltf/GltfImport.h"
#include "model/SkinnedMesh.h"

// The model's own triangles where the import put them, as a skinned mesh on the archive's
// bones: coloured as the archive stores them, textured cut-outs showing the scene's own images
// (which the mesh takes) through their own coordinates, tinted and cut out as the archive's
// texture packing does, each corner following the bones its
// joints stand for (a joint between two mapped ones follows its nearest mapped ancestor), weights
// summed per bone, renormalised, and on the hip where no joint carries the corner. Its rest
// frames are those of the archive's rest pose, which attachSkin takes.
SkinnedMesh skinnedMeshOf(ImportPlacement placement);

// Opens the glTF model at path as the program shows it: the skeleton's archive
// importGltfSkeleton makes of it (report as that gives it), which builds the bones importGltf's
// archive does, and the model's own triangles as a skinned mesh on those bones, as it would
// be on importGltf's. Returns false with error saying what is wrong.
bool openGltfCharacter(const std::string& path, const ImportOptions& options, std::vector<uint8_t>& archive,
                       SkinnedMesh& skin, ImportReport& report, std::string& error);
