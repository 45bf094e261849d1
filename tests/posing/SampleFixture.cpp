/*
 * Loads test characters the way the program does: the sample through an archive in memory, and a
 * generated humanoid through a temporary glTF file. It also measures how a joint bends.
 */
#include "posing/SampleFixture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/ArchiveWriter.h"
#include "gltf/GltfImport.h"
#include "model/SceneBuild.h"
#include "tools/SampleCharacter.h"

void SampleTest::SetUp() {
  PosingTest::SetUp();
  std::string error;
  ASSERT_TRUE(buildSceneModel(models, writeArchive(sampleCharacter()), error)) << error;
}

JointBend jointBend(const Bone& parent, const Bone& child, const Vector3& toward) {
  const Vector3 upper = (tipPosition(parent) - jointPosition(parent)).normalized();
  const Vector3 lower = (tipPosition(child) - jointPosition(child)).normalized();
  // The part of the child's direction off the parent's line. Its length is the sine of the bend,
  // so 30 degrees straight toward the given side yields 0.5.
  const Vector3 off = lower - upper * lower.dot(upper);
  const Vector3 towardHere = unit(parent.worldOrientation()).rotate(toward);
  const Vector3 side = (towardHere - upper * towardHere.dot(upper)).normalized();
  // Rounding can push the dot product past 1, where acos gives NaN.
  return {std::acos(std::clamp(upper.dot(lower), -1.0, 1.0)) / degreesToRadians, off.dot(side)};
}

bool importOwnRig(const std::vector<gltftest::Joint>& joints, std::vector<Model>& models, std::string& error) {
  const std::vector<uint8_t> glb = gltftest::glbBytes(gltftest::humanoidModel(joints, {}));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("own-rig-" + std::to_string(::getpid()) + ".glb");
  // The unnamed stream closes at the end of the statement, so the file is complete when importGltf
  // opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
  std::vector<uint8_t> archive;
  ImportReport report;
  const bool imported = importGltf(path.string(), {}, archive, report, error);
  std::filesystem::remove(path);
  return imported && buildSceneModel(models, archive, error);
}
