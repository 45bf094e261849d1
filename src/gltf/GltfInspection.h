#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a file's bytes hold, found before the glTF loader reads them.
struct InspectedGltf {
  bool binary = false;  // a .glb; else glTF JSON
  // The bytes to give the loader in place of the file's when they had to change (buffers that
  // only stand in for meshopt-compressed data made one byte each); empty: the file's own.
  std::vector<uint8_t> rewritten;
};

// Looks at bytes as a glTF model: refuses an empty file, a Git LFS pointer, bytes that are
// neither a .glb nor JSON, a damaged .glb container, JSON that does not parse or is not an
// object, and a model that requires Draco mesh compression, each with a message saying so.
bool inspectGltfBytes(const std::vector<uint8_t>& bytes, InspectedGltf& inspected, std::string& error);
// The refusal of a model that uses Draco mesh compression.
extern const char* const dracoRefusal;
