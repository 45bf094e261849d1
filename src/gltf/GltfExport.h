#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tiny_gltf.h>

struct GltfAnimation;
struct Model;

// One palette's texture decoded to red-green-blue-alpha texels, top row first.
struct PaletteTexture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// How the export stores the document: a .glb file, or a .gltf file with its data embedded.
enum class GltfContainer { Binary, Json };

// The model scale ilvan-archive export uses when none is given.
inline constexpr double defaultExportScale = 0.01;

// The container a file name asks for: .glb or .gltf (letter case ignored). False for any other name.
bool gltfContainerOf(const std::string& path, GltfContainer& container);

// Every palette's texture of a checked archive, in palette order.
std::vector<PaletteTexture> decodePaletteTextures(const std::vector<uint8_t>& archiveBytes);

// The glTF document of the model as posed: a root node named after the model that turns the
// archive's axes into glTF's and scales by scale, under it one node per bone with the bone's
// normalised orientation, and a mesh per bone with a mesh part (one primitive per kind, one
// per texture for cut-outs). For Json the images are data URIs; for Binary they are views
// of the one buffer. textures are indexed by palette.
tinygltf::Model buildGltfDocument(const Model& model, const std::vector<PaletteTexture>& textures, double scale,
                                  GltfContainer container);

// The file contents of the document in that container. False with the reason in error when
// tinygltf cannot serialise it.
bool serializeGltf(const tinygltf::Model& document, GltfContainer container, std::string& bytes, std::string& error);

// Writes the model as posed to path (.glb or .gltf), textures decoded from the archive bytes
// the model was built from, with the animation when one is given (see addGltfAnimation),
// replacing path only once the whole file is written. False with the reason in error for any
// other name or a failed write; path is then left as it was.
bool exportGltfFile(const Model& model, const std::vector<uint8_t>& archiveBytes, const std::string& path, double scale,
                    std::string& error, const GltfAnimation* animation = nullptr);
