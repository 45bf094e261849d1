#pragma once

#include <string>

namespace tinygltf {
class Model;
}

// Decodes every buffer view of model compressed with EXT_meshopt_compression (attributes,
// triangles and index sequences, with their octahedral, quaternion and exponential filters)
// into a buffer of its own that the view then names, so the model reads as an uncompressed
// one. Returns false with error saying which view cannot be decoded and why.
bool decodeMeshoptViews(tinygltf::Model& model, std::string& error);
