// Feeds arbitrary bytes to the BVH reader as the text of a motion capture and puts what it
// reads on the sample character: no read outside the text, a refused capture changes no key,
// and every key of an accepted one holds finite unit orientations and a finite position.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "motion/BvhRead.h"
#include "motion/MotionImport.h"
#include "tools/SampleCharacter.h"

namespace {

// Stops the run as a crash, so libFuzzer keeps the input.
void require(bool condition) {
  if (!condition) __builtin_trap();
}

std::vector<Model> models;
std::vector<Quaternion> rest;

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  require(buildSceneModel(models, writeArchive(sampleCharacter()), error));
  for (const Bone& bone : models[0].bones) rest.push_back(bone.orientation);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past the end of the text hits the allocation's redzone.
  const std::vector<char> text(data, data + size);
  BvhCapture capture;
  std::string error;
  if (!parseBvh(std::string_view(text.data(), text.size()), capture, error)) {
    require(!error.empty() && capture.joints.empty());
    return 0;
  }
  require(capture.frameCount > 0 && capture.frameTime > 0.0);
  PoseKeys keys;
  keys.boneCount = -1;
  if (!captureKeys(capture, models[0], rest, {}, keys, error)) {
    require(!error.empty() && keys.boneCount == -1 && keys.times.empty());
    return 0;
  }
  require(keys.boneCount == models[0].boneCount() && !keys.times.empty());
  for (const KeyOrientation& k : keys.orientations) {
    const double norm = double(k.x) * k.x + double(k.y) * k.y + double(k.z) * k.z + double(k.w) * k.w;
    require(std::isfinite(norm) && std::fabs(norm - 1.0) < 1e-5);
  }
  for (const Vector3& p : keys.positions) require(finite(p));
  return 0;
}
