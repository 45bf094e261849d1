// Feeds arbitrary bytes to the importer as a glTF model (binary when they start with the .glb
// magic, else JSON; meshopt-compressed views decoded) with external files refused: no crash,
// no read outside the bytes, every message and mapping table printable as it is (no control
// byte from the file), and a model that is read and described becomes an archive the writer
// stores and the check accepts, and a skinned mesh whose indices, bones and weights are all
// usable (each vertex's bones among the model's); opened directly, it has the same bones (their
// names, roles and joint places among them), start pose and looks of its triangles.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "gltf/GltfImport.h"
#include "gltf/GltfRead.h"
#include "gltf/SkinnedImport.h"
#include "model/ArchiveCheck.h"

namespace {

// Stops the run as a crash, so libFuzzer keeps the input.
void require(bool condition) {
  if (!condition) __builtin_trap();
}

// Whether text holds no control byte but the mapping table's line ends.
bool printable(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return (c >= 0 && c < 0x20 && c != '\n') || c == 0x7F; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past the end of the bytes hits the allocation's redzone.
  const std::vector<uint8_t> bytes(data, data + size);
  ImportScene scene;
  std::string error;
  if (!readGltfBytes(bytes, "", ExternalFiles::Refused, scene, error)) {
    require(!error.empty() && printable(error) && error.find('\n') == std::string::npos);
    return 0;
  }
  require(!scene.triangles.empty());
  ArchiveDescription description;
  ImportReport report;
  ImportPlacement placement;
  if (!describeImport(scene, {}, description, report, error, &placement)) {
    require(!error.empty() && printable(error) && error.find('\n') == std::string::npos);
    return 0;
  }
  require(printable(report.mappingTable));
  ArchiveLayout layout;
  const std::vector<uint8_t> archive = writeArchive(description, layout);
  require(!archive.empty());
  require(checkArchive(archive.data(), archive.size(), error));
  require(report.trianglesKept <= report.triangles);
  ArchiveDescription skeleton;
  ImportReport opened;
  ImportPlacement direct;
  require(describeSkeletonImport(scene, {}, skeleton, opened, error, direct));
  require(skeleton.bones.size() == description.bones.size() && direct.looks.size() == placement.looks.size());
  for (size_t b = 0; b < skeleton.bones.size(); ++b) {
    const BoneDescription& bone = skeleton.bones[b];
    require(bone.parent == description.bones[b].parent && bone.length == description.bones[b].length &&
            bone.bindAngles == description.bones[b].bindAngles && bone.name == description.bones[b].name &&
            bone.role == description.bones[b].role && bone.jointOffset == description.bones[b].jointOffset &&
            bone.groups.empty());
  }
  require(report.startPose.size() == description.bones.size() && opened.startPose.size() == report.startPose.size());
  for (size_t b = 0; b < report.startPose.size(); ++b) {
    const Quaternion& p = opened.startPose[b];
    const Quaternion& q = report.startPose[b];
    require(p.x == q.x && p.y == q.y && p.z == q.z && p.w == q.w);
  }
  for (size_t t = 0; t < direct.looks.size(); ++t) {
    require(direct.looks[t].code == placement.looks[t].code && direct.looks[t].colors == placement.looks[t].colors);
  }
  placement.scene = std::move(scene);
  const SkinnedMesh skin = skinnedMeshOf(placement);
  require(skin.indices.size() == placement.scene.triangles.size() * 3);
  for (const uint32_t index : skin.indices) require(index < skin.vertexCount());
  for (size_t v = 0; v < skin.vertexCount(); ++v) {
    float sum = 0.0f;
    for (size_t k = 0; k < skinInfluences; ++k) {
      require(skin.bones[v][k] < description.bones.size());
      require(std::isfinite(skin.weights[v][k]) && skin.weights[v][k] >= 0.0f);
      sum += skin.weights[v][k];
    }
    require(std::fabs(sum - 1.0f) < 1e-5f);
  }
  for (const float st : skin.texCoords) require(std::isfinite(st));
  for (const SkinnedRange& range : skin.ranges) {
    require(range.kind != SkinnedKind::Textured || static_cast<size_t>(range.texture) < skin.textures.size());
  }
  for (const SkinTexture& texture : skin.textures) {
    require(static_cast<size_t>(texture.image) < skin.images.size() &&
            skin.images[static_cast<size_t>(texture.image)].whole());
  }
  return 0;
}
