#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gltf/GltfRead.h"

namespace tinygltf {
class Model;
}

// Loads the glTF 2.0 document in bytes (binary when they start with the .glb magic, else JSON)
// into model, as tinygltf reads it: external buffers and images are read relative to
// baseDirectory (regular files within the model file limit, paths used as written), or refused;
// nothing is written. Each image is decoded to 8-bit RGBA, refused before decoding when it is
// more than 8192 pixels a side or the model's images would decode to more than 1 GB in all.
// Returns false with error saying what is wrong: too many bytes, what inspectGltfBytes refuses,
// or the loader's own message (Draco compression named as such).
bool loadGltfDocument(const std::vector<uint8_t>& bytes, const std::string& baseDirectory, ExternalFiles external,
                      tinygltf::Model& model, std::string& error);
