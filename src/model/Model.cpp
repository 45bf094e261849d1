#include "model/Model.h"

#include <algorithm>
#include <cassert>

#include "model/BindPose.h"
#include "model/LittleEndian.h"
#include "model/ModelArchive.h"
#include "model/TextureDecode.h"

namespace {

constexpr size_t boneRecordBytes = 8;

const uint8_t* boneRecord(const ArchiveSection& skeleton, size_t bone) {
  return skeleton.data + firstBoneRecord + boneRecordBytes * (bone - 1);
}
size_t meshOffset(const ArchiveSection& skeleton, size_t bone) { return readU16(boneRecord(skeleton, bone) + 4); }

// A bone's mesh part ends where the next bone's part begins, the last one at the section's end.
size_t meshPartEnd(const ArchiveSection& skeleton, size_t bone, size_t boneCount) {
  for (size_t later = bone + 1; later < boneCount; ++later) {
    const size_t start = meshOffset(skeleton, later);
    if (start != 0) return start;
  }
  return static_cast<size_t>(skeleton.size);
}

}  // namespace

void Model::load(const ModelArchive& archive, int textureSection) {
  assert(bones.empty());
  const ArchiveSection skeleton = archive.section(skeletonSectionIndex);
  const size_t boneCount = readU16(skeleton.data) + size_t{1};
  // All bones exist before any link is made, so a parent may come later in the table; the
  // storage is never resized again, so the links stay valid.
  bones.clear();
  bones.resize(boneCount);
  bones[0].name = "root";
  bones[0].length = 0.0;
  for (size_t i = 1; i < boneCount; ++i) {
    const uint8_t* record = boneRecord(skeleton, i);
    const size_t start = meshOffset(skeleton, i);
    if (start != 0) bones[i].loadMesh(skeleton.data + start, meshPartEnd(skeleton, i, boneCount) - start);
    bones[i].setParent(bones[readU16(record)], readI16(record + 2));
  }
  const TextureSectionLayout layout = textureSectionLayout(archive.section(textureSection));
  paletteCount = std::max(layout.paletteCount, 0);
  int width = 0;
  int height = 0;
  textureSize(layout, width, height);
  uScale = 1.0 / width;
  vScale = 1.0 / height;
}

void Model::applyBindPose(const ModelArchive& archive, int poseSection) {
  const uint8_t* stream = archive.section(poseSection).data + bindPoseSkippedBytes;
  for (size_t i = 0; i < bones.size(); ++i) {
    const std::array<uint16_t, 3> angles{static_cast<uint16_t>(packedAngle(stream, 3 * i)),
                                         static_cast<uint16_t>(packedAngle(stream, 3 * i + 1)),
                                         static_cast<uint16_t>(packedAngle(stream, 3 * i + 2))};
    bones[i].orientation = bindPoseOrientation(angles);
    bones[i].restOrientation = bones[i].orientation;
  }
}
