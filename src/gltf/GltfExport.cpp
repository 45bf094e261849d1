/*
 * Turns a model into a .glb or .gltf file. exportGltfFile runs the whole path: it takes the
 * container from the name, decodes the palettes, builds the document, adds the animation if there
 * is one, serialises to memory and writes the result. A step that reports failure ends the run,
 * with path put in front of the reason.
 */
#include "gltf/GltfExport.h"

#include <cctype>
#include <sstream>
#include <utility>

#include "gltf/GltfAnimation.h"
#include "model/ModelArchive.h"
#include "model/SceneBuild.h"
#include "model/TextureDecode.h"
#include "os/AtomicFile.h"

namespace {

// Only text is lowered, so suffix must be given in lower case: "A.GLB" matches ".glb".
bool endsWithIgnoringCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    const char c = text[text.size() - suffix.size() + i];
    if (std::tolower(static_cast<unsigned char>(c)) != suffix[i]) return false;
  }
  return true;
}

}  // namespace

// container is set only when the result is true.
bool gltfContainerOf(const std::string& path, GltfContainer& container) {
  if (endsWithIgnoringCase(path, ".glb")) {
    container = GltfContainer::Binary;
    return true;
  }
  if (endsWithIgnoringCase(path, ".gltf")) {
    container = GltfContainer::Json;
    return true;
  }
  return false;
}

std::vector<PaletteTexture> decodePaletteTextures(const std::vector<uint8_t>& archiveBytes) {
  const ArchiveSection section = ModelArchive{archiveBytes.data()}.section(textureSectionIndex);
  const int paletteCount = textureSectionLayout(section).paletteCount;
  std::vector<PaletteTexture> textures(static_cast<size_t>(paletteCount));
  for (int palette = 0; palette < paletteCount; ++palette) {
    PaletteTexture& texture = textures[static_cast<size_t>(palette)];
    texture.rgba = decodeTextureImage(section, palette, texture.width, texture.height);
    // The decoder makes blue, green, red, alpha; PNG wants red first.
    for (size_t i = 0; i < texture.rgba.size(); i += 4) std::swap(texture.rgba[i], texture.rgba[i + 2]);
  }
  return textures;
}

bool serializeGltf(const tinygltf::Model& document, GltfContainer container, std::string& bytes, std::string& error) {
  tinygltf::TinyGLTF writer;
  // The images already hold their PNG data (a buffer view or a data URI): write them as they are.
  writer.SetImageWriter(nullptr, nullptr);
  std::ostringstream stream;
  const bool binary = container == GltfContainer::Binary;
  // Pretty printing is for JSON only. The stream is tested too, since a failed write shows there.
  if (!writer.WriteGltfSceneToStream(&document, stream, !binary, binary) || !stream) {
    error = "the glTF document could not be serialised";
    return false;
  }
  bytes = std::move(stream).str();
  return true;
}

bool exportGltfFile(const Model& model, const std::vector<uint8_t>& archiveBytes, const std::string& path, double scale,
                    std::string& error, const GltfAnimation* animation) {
  GltfContainer container = GltfContainer::Binary;
  // Checked first, so a wrong name costs no decoding and touches no file.
  if (!gltfContainerOf(path, container)) {
    error = path + ": the name must end in .glb or .gltf";
    return false;
  }
  tinygltf::Model document = buildGltfDocument(model, decodePaletteTextures(archiveBytes), scale, container);
  // Must follow the build, because the channels point at the bone nodes made there.
  if (animation != nullptr) addGltfAnimation(document, *animation);
  std::string bytes;
  if (!serializeGltf(document, container, bytes, error)) {
    error = path + ": " + error;
    return false;
  }
  std::string reason;
  // Reached only with the complete contents in memory, so a serialising failure cannot disturb a
  // file already at path.
  if (!os::writeFileWhole(path, bytes, os::ExistingFile::Replace, reason)) {
    error = path + ": " + reason;
    return false;
  }
  return true;
}
