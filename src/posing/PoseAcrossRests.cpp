#include "posing/PoseAcrossRests.h"

#include <cstddef>
#include <vector>

#include "model/BoneRoles.h"
#include "model/HumanSkeleton.h"
#include "posing/PoseTransfer.h"
#include "posing/SampleRest.h"
#include "posing/UnitQuaternion.h"

namespace {

// A rest written with six decimals and read back differs from the bone's by its rounding, at
// most 5e-7 a component before the read scales it to unit norm; this leaves room for that.
constexpr double sameRestTolerance = 2e-6;

bool restsAsTheFileSays(const Model& model, const PoseFileRest& fileRest) {
  for (size_t b = 0; b < model.bones.size(); ++b) {
    if (fileRest[b] && !sameRotationWithin(*fileRest[b], model.bones[b].restOrientation, sameRestTolerance))
      return false;
  }
  return true;
}

// The model's bones as the transfer walks them: a human character's 32 point as their roles
// say, every other bone with a parent (fingers, toes, any bone of another skeleton) points.
std::vector<TransferBone> transferBones(const Model& model) {
  const bool human = hasHumanSkeleton(model);
  std::vector<TransferBone> bones(model.bones.size());
  for (size_t b = 0; b < bones.size(); ++b) {
    const Bone* parent = model.bones[b].parent;
    bones[b].parent = parent == nullptr ? -1 : static_cast<int>(parent - model.bones.data());
    const bool humanBone = human && b < humanBoneCount;
    bones[b].pointsAsTheSource = humanBone ? pointsAsTheSource(boneRoles[b].role) : parent != nullptr;
  }
  return bones;
}

}  // namespace

RestLines restLinesFor(const Model& model) {
  return hasHumanSkeleton(model) && !restsAsTheSample(model) ? RestLines::Written : RestLines::Omitted;
}

void carryAcrossRests(Model& model, const PoseFileRest& fileRest) {
  if (fileRest.size() != model.bones.size() || restsAsTheFileSays(model, fileRest)) return;
  std::vector<Quaternion> sourceRest;
  std::vector<Quaternion> sourcePose;
  std::vector<Quaternion> targetRest;
  for (size_t b = 0; b < model.bones.size(); ++b) {
    const Bone& bone = model.bones[b];
    sourceRest.push_back(fileRest[b].value_or(bone.restOrientation));
    sourcePose.push_back(bone.orientation);
    targetRest.push_back(bone.restOrientation);
  }
  const std::vector<Quaternion> carried = transferTurns(transferBones(model), sourceRest, sourcePose, targetRest);
  for (size_t b = 0; b < model.bones.size(); ++b) model.bones[b].orientation = carried[b];
}

FileReadResult readPoseAcrossRests(Model& model, const std::string& path, std::string& error, bool* placed) {
  PoseFileRest fileRest;
  const FileReadResult result = readPoseFile(model, path, error, placed, &fileRest);
  if (result == FileReadResult::Read) carryAcrossRests(model, fileRest);
  return result;
}
