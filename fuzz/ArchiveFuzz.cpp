// Feeds arbitrary bytes to the archive check; whatever it accepts is built and then walked
// the way drawing walks it, so any read outside the bytes, the vertex tables or the texture
// list shows up under the sanitizers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ArchiveCheck.h"
#include "model/Model.h"
#include "model/ModelArchive.h"
#include "model/SceneBuild.h"
#include "model/TextureDecode.h"

namespace {

// Stops the run as a crash, so libFuzzer keeps the input.
void require(bool condition) {
  if (!condition) __builtin_trap();
}

// Reads what drawing reads of every primitive: its corners' vertices, colours or texels and
// its texture; returns a sum so the reads are not optimised away.
long touchPrimitives(const Model& model) {
  long sum = 0;
  for (const Bone& b : model.bones) {
    for (const Primitive& p : b.primitives) {
      const bool textured = p.code == texturedTriangleCode;
      const int corners = p.code == opaqueQuadCode ? 4 : 3;
      for (int k = 0; k < corners; ++k) {
        const size_t vertex = static_cast<size_t>(p.vertexOffsets[k] >> 3);
        require(p.vertexOffsets[k] >= 0 && vertex < b.vertices.size());
        sum += b.vertices[vertex].x + b.vertices[vertex].y + b.vertices[vertex].z;
        sum += textured && k < 3 ? p.texCoords[k][0] + p.texCoords[k][1] : p.colors[k][0];
      }
      if (textured) require(pageTexture(p.texturePage) < model.paletteCount);
    }
    require(b.worldOrientation().isFinite());
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  if (!checkArchive(data, size, error)) {
    require(!error.empty());
    return 0;
  }
  // An exact-size copy, so a read past the end of the archive hits the allocation's redzone.
  const std::vector<uint8_t> bytes(data, data + size);
  std::vector<Model> models;
  require(buildSceneModel(models, bytes, error));
  require(models.size() == 1);
  const Model& model = models[0];
  require(model.uScale > 0.0 && model.vScale > 0.0);
  volatile long sink = touchPrimitives(model);
  (void)sink;
  // The CPU half of the texture decode, through the last palette.
  int width = 0;
  int height = 0;
  const ArchiveSection texture = ModelArchive{bytes.data()}.section(textureSectionIndex);
  const std::vector<uint8_t> texels = decodeTextureImage(texture, model.paletteCount - 1, width, height);
  require(texels.size() == 4 * static_cast<size_t>(width) * static_cast<size_t>(height));
  return 0;
}
