// Writes the glTF fuzzer's seed corpus into the directory given as its argument: the sample
// character exported as .glb and as .gltf (posed, so its nodes carry rest orientations), the
// tests' small models in both containers, a meshopt-compressed and a Draco-requiring model,
// a quadruped, a Git LFS pointer and an empty file.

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

// Replaces the named file with exactly these bytes. fclose runs even after a short write, so the
// file is closed either way, and its result counts because buffered bytes may fail to reach the
// disk until then. Empty bytes succeed and leave an empty file: fwrite returns 0, which equals the
// size.
bool writeSeed(const std::string& directory, const std::string& name, const std::string& bytes) {
  const std::string path = directory + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// Takes the sample through the archive writer and the scene builder, so the export starts from a
// built model. Both containers are made from the same posed model and textures; the first failure
// ends the loop, leaving any file already written in place.
bool writeSample(const std::string& directory) {
  const std::vector<uint8_t> archive = writeArchive(sampleCharacter());
  std::vector<Model> models;
  std::string error;
  if (!buildSceneModel(models, archive, error)) return false;
  // The new turn is multiplied on the left of the bone's own orientation, which is kept. The
  // sample must have at least 12 bones.
  models.front().bones[11].orientation =
      Quaternion::axisAngle({1.0, 0.0, 0.0}, 0.5) * models.front().bones[11].orientation;
  const std::vector<PaletteTexture> textures = decodePaletteTextures(archive);
  for (const GltfContainer container : {GltfContainer::Binary, GltfContainer::Json}) {
    std::string bytes;
    // The order matters: serializeGltf fills bytes, and writeSeed runs only if that succeeded.
    if (!serializeGltf(buildGltfDocument(models.front(), textures, defaultExportScale, container), container, bytes,
                       error) ||
        !writeSeed(directory, container == GltfContainer::Binary ? "sample.glb" : "sample.gltf", bytes)) {
      return false;
    }
  }
  return true;
}

// Copies by iterator range, so zero bytes inside binary data do not cut the string short.
bool writeBytes(const std::string& directory, const std::string& name, const std::vector<uint8_t>& bytes) {
  return writeSeed(directory, name, std::string(bytes.begin(), bytes.end()));
}

// The JSON form is written only after the binary one has succeeded.
bool writeModel(const std::string& directory, const std::string& name, const tinygltf::Model& model) {
  return writeBytes(directory, name + ".glb", gltftest::glbBytes(model)) &&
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
  // Only the extension lists change: the geometry stays that of the plain humanoid, so the seed
  // declares Draco without holding compressed data.
  tinygltf::Model draco = humanoidModel(humanoid(mixamoNames), {});
  draco.extensionsUsed.push_back("KHR_draco_mesh_compression");
  draco.extensionsRequired.push_back("KHR_draco_mesh_compression");
  // The chain stops at the first seed that fails, so later ones are not written and the program
  // returns 1. The two meshopt seeds hold the same textured model and differ in the container
  // flag. The pointer text is one string made of adjacent literals, and the last seed is
  // deliberately zero bytes long.
  const bool written =
      writeSample(directory) && writeModel(directory, "skinned", humanoidModel(fingered, {})) &&
      writeModel(directory, "rigid", humanoidModel(humanoid(unrealNames), rigid)) &&
      writeModel(directory, "textured", humanoidModel(humanoid(namelessNames), textured)) &&
      writeModel(directory, "box", singleBoxModel()) &&
      writeModel(directory, "quadruped", humanoidModel(quadruped(), {})) && writeModel(directory, "draco", draco) &&
      writeBytes(directory, "meshopt.gltf",
                 meshoptCompressed(humanoidModel(humanoid(blenderNames), textured), false)) &&
      writeBytes(directory, "meshopt.glb", meshoptCompressed(humanoidModel(humanoid(blenderNames), textured), true)) &&
      writeSeed(directory, "lfs-pointer.glb",
                "version https://git-lfs.github.com/s"
                "pec/v1\noid sha256:4d7a214614ab2935c943f9e0ff69d22eadbb8f32b1258daaa5e2ca24d17e2393\nsize 288123\n") &&
      writeSeed(directory, "empty.glb", "");
  if (!written) {
    std::fprintf(stderr, "gltf_fuzz_seeds: cannot write the seeds into %s\n", directory.c_str());
    return 1;
  }
  return 0;
}
