// Each model's pose keys, and the pose they give the current model at the current time.

#include "actions/Motion.h"

#include "actions/ViewportPosing.h"
#include "model/Model.h"
#include "state/InteractionState.h"
#include "state/Session.h"

namespace {

const PoseKeys noKeys;

}  // namespace

ModelMotion* currentMotion(Session& session) {
  const int index = session.interaction.currentModelIndex;
  if (session.interaction.currentModel == nullptr || index < 0 ||
      static_cast<size_t>(index) >= session.motion.perModel.size()) {
    return nullptr;
  }
  return &session.motion.perModel[static_cast<size_t>(index)];
}

// The current model takes its keys' pose at the current time, the orbit following where it
// moved; without keys nothing changes.
void showPoseAtTime(Session& session) {
  const ModelMotion* current = currentMotion(session);
  if (current == nullptr || current->keys.times.empty() ||
      current->keys.boneCount != session.interaction.currentModel->boneCount()) {
    return;
  }
  Model& model = *session.interaction.currentModel;
  std::vector<Quaternion> pose(model.bones.size());
  evaluatePose(current->keys, session.motion.time, pose, model.position);
  for (size_t b = 0; b < pose.size(); ++b) model.bones[b].orientation = pose[b];
  followModelPlacement(session);
}

void resetMotion(Session& session) {
  session.motion = MotionState{};
  for (const Model& model : session.models) addModelMotion(session, model);
}

void addModelMotion(Session& session, const Model& model) {
  ModelMotion& added = session.motion.perModel.emplace_back();
  for (const Bone& bone : model.bones) added.rest.push_back(bone.orientation);
}

const PoseKeys& currentKeys(Session& session) {
  const ModelMotion* current = currentMotion(session);
  return current == nullptr ? noKeys : current->keys;
}
