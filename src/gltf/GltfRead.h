#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gltf/ImportScene.h"

// Whether a model read from bytes may read the external buffers and images its URIs name.
enum class ExternalFiles { Read, Refused };

// Reads the glTF 2.0 model at path: a .glb, or a .gltf with embedded or external buffers and
// images (read relative to the model's folder). Returns false with error saying what is wrong.
bool readGltfFile(const std::string& path, ImportScene& scene, std::string& error);
// Reads a glTF 2.0 model (binary when it starts with the .glb magic, else JSON) from bytes;
// external files are read relative to baseDirectory, or refused.
bool readGltfBytes(const std::vector<uint8_t>& bytes, const std::string& baseDirectory, ExternalFiles external,
                   ImportScene& scene, std::string& error);
