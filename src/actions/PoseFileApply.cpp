// Applying a pose file to the current model partly, mirrored or blended, as one undo step.

#include "actions/PoseFileApply.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actions/Messages.h"
#include "actions/PoseEdits.h"
#include "actions/ViewportPosing.h"
#include "model/Model.h"
#include "model/PoseFile.h"
#include "motion/Slerp.h"
#include "posing/PoseAcrossRests.h"
#include "posing/PoseMirror.h"
#include "posing/UnitQuaternion.h"
#include "render/ModelBounds.h"
#include "state/InteractionState.h"
#include "state/ProgramFiles.h"
#include "state/Session.h"

namespace {

// How near the floor (scene units) the lowest drawn vertex may lie for the model to stand on it.
constexpr double onFloorTolerance = 0.5;

bool standsOnFloor(const Model& model) {
  const ModelBounds bounds = drawnBounds(model);
  return !bounds.empty && std::fabs(bounds.max.y) <= onFloorTolerance;
}

// What an apply did, as "Applied wave.txt to r_arm_upper and below, mirrored, at 50 %.".
std::string appliedTitle(Session& session, const std::string& path, bool subtree, bool mirror, double blend) {
  std::string title = "Applied " + baseName(path);
  if (subtree && session.interaction.selectedBone != nullptr)
    title += " to " + session.interaction.selectedBone->name + " and below";
  if (mirror) title += ", mirrored";
  const long percent = std::lround(std::clamp(blend, 0.0, 1.0) * 100.0);
  if (percent < 100) title += ", at " + std::to_string(percent) + " %";
  return title + ".";
}

}  // namespace

void applyPoseFileEdit(Session& session, const std::string& path, bool subtree, bool mirror, double blend) {
  Model* model = session.interaction.currentModel;
  if (model == nullptr) return;
  std::vector<Quaternion> before;
  for (const Bone& bone : model->bones) before.push_back(bone.orientation);
  // The bones the apply reaches: all, or the selected one and those below it.
  std::vector<bool> reached(model->bones.size(), !subtree);
  if (subtree && session.interaction.selectedBone != nullptr) {
    for (size_t b = 0; b < model->bones.size(); ++b) {
      for (const Bone* at = &model->bones[b]; at != nullptr && !reached[b]; at = at->parent)
        reached[b] = at == session.interaction.selectedBone;
    }
  }
  const Vector3 placedBefore = model->position;
  const bool onFloor = standsOnFloor(*model);
  const double share = std::clamp(blend, 0.0, 1.0);
  std::string error;
  editCurrentPose(session, "pose apply", [&] {
    bool placed = false;
    PoseFileRest fileRest;
    if (readPoseFile(*model, path, error, &placed, &fileRest) != FileReadResult::Read) return;
    carryAcrossRests(*model, fileRest);
    if (mirror) mirrorWholePose(*model);
    for (size_t b = 0; b < model->bones.size(); ++b) {
      Quaternion& q = model->bones[b].orientation;
      q = reached[b] ? slerpShortest(unitOrIdentity(before[b]), unitOrIdentity(q), share) : before[b];
    }
    // The file's placement moves the whole model, so a part of the pose leaves it where it was.
    if (placed && !subtree) {
      Vector3 target = model->position;
      if (mirror) target.x = -target.x;
      model->position = placedBefore + (target - placedBefore) * share;
    } else {
      model->position = placedBefore;
      if (onFloor) {
        const ModelBounds bounds = drawnBounds(*model);
        if (!bounds.empty) model->position.y -= bounds.max.y;
      }
    }
  });
  if (!error.empty()) {
    showError(session, "Could not apply " + error);
    return;
  }
  followModel(session);
  showTitle(session, appliedTitle(session, path, subtree, mirror, blend));
}
