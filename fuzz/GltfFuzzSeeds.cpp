// Writes the glTF fuzzer's seed corpus into the directory given as its argument: the sample
// character exported as .glb and as .gltf, and the tests' small models in both containers.

#include <cstdio>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "gltf/GltfExport.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "support/GltfTestModels.h"
#include "tools/SampleCharacter.h"

namespace {

bool writeSeed(const std::string& directory, const std::string& name, const std::string& bytes) {
  const std::string path = directory + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

bool writeSample(const std::string& directory) {
  const std::vector<uint8_t> archive = writeArchive(sampleCharacter());
  std::vector<Model> models;
  std::string error;
  if (!buildSceneModel(models, archive, error)) return false;
  const std::vector<PaletteTexture> textures = decodePaletteTextures(archive);
  for (const GltfContainer container : {GltfContainer::Binary, GltfContainer::Json}) {
    std::string bytes;
    if (!serializeGltf(buildGltfDocument(models.front(), textures, defaultExportScale, container), container, bytes, error) ||
        !writeSeed(directory, container == GltfContainer::Binary ? "sample.glb" : "sample.gltf", bytes)) {
      return false;
    }
  }
  return true;
}

bool writeModel(const std::string& directory, const std::string& name, const tinygltf::Model& model) {
  const std::vector<uint8_t> glb = gltftest::glbBytes(model);
  return writeSeed(directory, name + ".glb", std::string(glb.begin(), glb.end())) &&
         writeSeed(directory, name + ".gltf", gltftest::gltfJson(model));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: gltf_fuzz_seeds DIRECTORY\n", stderr);
    return 2;
  }
  const std::string directory = argv[1];
  using namespace gltftest;
  ModelOptions rigid;
  rigid.skinned = false;
  ModelOptions textured;
  textured.textured = true;
  std::vector<Joint> fingered = humanoid(mixamoNames);
  addFingersAndTwists(fingered);
  const bool written = writeSample(directory) && writeModel(directory, "skinned", humanoidModel(fingered, {})) &&
                       writeModel(directory, "rigid", humanoidModel(humanoid(unrealNames), rigid)) &&
                       writeModel(directory, "textured", humanoidModel(humanoid(namelessNames), textured)) &&
                       writeModel(directory, "box", singleBoxModel());
  if (!written) {
    std::fprintf(stderr, "gltf_fuzz_seeds: cannot write the seeds into %s\n", directory.c_str());
    return 1;
  }
  return 0;
}
