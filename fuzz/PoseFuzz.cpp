// Feeds arbitrary bytes to the pose reader as the text of a pose file, applied to the sample
// character: no read outside the text, no orientation or rest that is not finite, a pose of
// moderate numbers that is saved and read back gives the same orientations to six decimals,
// and carrying the pose from the file's rest onto the sample's gives finite unit turns.

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "posing/PoseAcrossRests.h"
#include "tools/SampleCharacter.h"

namespace {

// Stops the run as a crash, so libFuzzer keeps the input.
void require(bool condition) {
  if (!condition) __builtin_trap();
}

// The sample character, built once, and its bind pose.
std::vector<Model> models;
std::vector<Quaternion> bindPose;

void restoreBindPose(Model& model) {
  for (size_t i = 0; i < model.bones.size(); ++i) model.bones[i].orientation = bindPose[i];
}

std::vector<Quaternion> orientations(const Model& model) {
  std::vector<Quaternion> result;
  for (const Bone& b : model.bones) result.push_back(b.orientation);
  return result;
}

// Every component small enough that a saved line stays well inside the reader's line length.
bool moderate(const Quaternion& q) {
  constexpr double limit = 1e6;
  return std::fabs(q.x) <= limit && std::fabs(q.y) <= limit && std::fabs(q.z) <= limit && std::fabs(q.w) <= limit;
}

// Within the rounding of six decimals, plus the half unit in the last place that reading the
// decimal back into a double can add (about 5e-13 at a thousand, more than a fixed margin),
// plus what the reader's normalising may scale by: a quaternion kept as read is unit to within
// 4e-6 in its squared norm, and rounding its four components moves that by up to 2e-6 more, so
// the saved line may be normalised on reading by a factor within 3e-6 of 1.
bool nearSaved(double read, double saved) {
  return std::fabs(read - saved) <= 5.000001e-7 + std::fabs(saved) * (3e-6 + DBL_EPSILON);
}

// The model's pose as the pose file writer writes it.
std::string savedPose(const Model& model) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&text, &size);
  require(stream != nullptr);
  require(model.writePose(stream));
  require(std::fclose(stream) == 0);
  std::string saved(text, size);
  std::free(text);
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  require(buildSceneModel(models, writeArchive(sampleCharacter()), error));
  bindPose = orientations(models[0]);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Model& model = models[0];
  restoreBindPose(model);
  // An exact-size copy, so a read past the end of the text hits the allocation's redzone.
  const std::vector<char> text(data, data + size);
  PoseFileRest fileRest;
  model.readPose(std::string_view(text.data(), text.size()), &fileRest);
  require(fileRest.size() == model.bones.size());
  for (const std::optional<Quaternion>& rest : fileRest) require(!rest || rest->isFinite());
  const std::vector<Quaternion> read = orientations(model);
  bool allModerate = true;
  for (const Quaternion& q : read) {
    require(q.isFinite());
    allModerate = allModerate && moderate(q);
  }
  if (!allModerate) return 0;
  const std::string saved = savedPose(model);
  for (Bone& b : model.bones) b.orientation = Quaternion(9.0, 9.0, 9.0, 9.0);
  model.readPose(saved);
  for (size_t i = 0; i < read.size(); ++i) {
    const Quaternion& q = model.bones[i].orientation;
    require(nearSaved(q.x, read[i].x) && nearSaved(q.y, read[i].y) && nearSaved(q.z, read[i].z) &&
            nearSaved(q.w, read[i].w));
  }
  carryAcrossRests(model, fileRest);
  for (const Bone& b : model.bones)
    require(b.orientation.isFinite() && std::fabs(b.orientation.normSquared() - 1.0) < 1e-5);
  return 0;
}
