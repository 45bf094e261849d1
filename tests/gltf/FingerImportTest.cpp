#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "gltf/GltfImport.h"
#include "gltf/GltfRead.h"
#include "support/GltfTestModels.h"

namespace {

using namespace gltftest;

// The joints with those of the given roles left out, their children's parents renumbered.
std::vector<Joint> without(const std::vector<Joint>& joints, std::initializer_list<Role> roles) {
  std::vector<int> newIndex(joints.size(), -1);
  std::vector<Joint> kept;
  for (size_t j = 0; j < joints.size(); ++j) {
    if (std::find(roles.begin(), roles.end(), static_cast<Role>(j)) != roles.end()) continue;
    newIndex[j] = static_cast<int>(kept.size());
    kept.push_back(joints[j]);
    if (kept.back().parent >= 0) kept.back().parent = newIndex[static_cast<size_t>(kept.back().parent)];
  }
  return kept;
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

std::vector<uint8_t> archiveOf(const ImportScene& scene, bool skeletonOnly) {
  ArchiveDescription description;
  ImportReport report;
  std::string error;
  ImportPlacement placement;
  const bool described = skeletonOnly ? describeSkeletonImport(scene, {}, description, report, error, placement)
                                      : describeImport(scene, {}, description, report, error);
  EXPECT_TRUE(described) << error;
  ArchiveLayout layout;
  return writeArchive(description, layout);
}

// A rig whose every joint stands for one of the 32 bones gives the archive it always gave:
// the checksums are those of the bytes before any joint could become a bone of its own.
TEST(FingerImport, ARigWithoutFingersImportsByteForByteAsBefore) {
  const std::vector<Joint> joints = without(humanoid(mixamoNames), {HeadEnd, LFinger, RFinger});
  ModelOptions options;
  options.textured = true;
  ImportScene scene;
  std::string error;
  ASSERT_TRUE(readGltfBytes(glbBytes(humanoidModel(joints, options)), "", ExternalFiles::Refused, scene, error))
      << error;
  const std::vector<uint8_t> rigid = archiveOf(scene, false);
  const std::vector<uint8_t> skeleton = archiveOf(scene, true);
  EXPECT_EQ(rigid.size(), 7135u);
  EXPECT_EQ(fnv1a(rigid), 0xfec1a7968e3a552bull);
  EXPECT_EQ(skeleton.size(), 873u);
  EXPECT_EQ(fnv1a(skeleton), 0xc0dd88ce97772d11ull);
}

}  // namespace
