// Key changes: setting and removing a key at the current time, each an undo step, and undo
// and redo of those steps, ordered among the model's pose steps.

#include "actions/KeyEdits.h"

#include <utility>
#include <vector>

#include "actions/Messages.h"
#include "actions/Motion.h"
#include "actions/MotionTime.h"
#include "model/Model.h"
#include "posing/PoseHistory.h"
#include "posing/UnitQuaternion.h"
#include "state/InteractionState.h"
#include "state/Session.h"

namespace {

// The most key changes each model's undo holds; a long capture's keys are large.
constexpr size_t keyStepCapacity = 64;

}  // namespace

void changeKeys(Session& session, ModelMotion& current, PoseKeys keys, const char* label) {
  KeyStep step{label, std::move(current.keys), std::move(keys),
               undoStepCount(session.poseHistories, *session.interaction.currentModel), 0};
  current.keys = step.after;
  current.undo.push_back(std::move(step));
  if (current.undo.size() > keyStepCapacity) current.undo.erase(current.undo.begin());
  current.redo.clear();
  showPoseAtTime(session);
}

void setKeyAtCurrentTime(Session& session) {
  ModelMotion* current = currentMotion(session);
  if (current == nullptr) return;
  std::vector<Quaternion> pose;
  for (const Bone& bone : session.interaction.currentModel->bones) pose.push_back(unitOrIdentity(bone.orientation));
  PoseKeys keys = current->keys;
  if (!keys.times.empty() && keys.boneCount != static_cast<int>(pose.size())) keys = PoseKeys{};
  setKey(keys, session.motion.time, pose, session.interaction.currentModel->position);
  changeKeys(session, *current, std::move(keys), "key set");
  showTitle(session, "Key set at " + timeText(session.motion.time) + ".");
}

void removeKeyAtCurrentTime(Session& session) {
  ModelMotion* current = currentMotion(session);
  if (current == nullptr) return;
  PoseKeys keys = current->keys;
  if (!removeKey(keys, session.motion.time)) {
    showTitle(session, "No key at " + timeText(session.motion.time) + ".");
    return;
  }
  changeKeys(session, *current, std::move(keys), "key removal");
  showTitle(session, "Key removed at " + timeText(session.motion.time) + ".");
}

bool undoKeyChange(Session& session) {
  ModelMotion* current = currentMotion(session);
  if (current == nullptr || current->undo.empty()) return false;
  Model& model = *session.interaction.currentModel;
  KeyStep& step = current->undo.back();
  if (step.poseUndoSteps != undoStepCount(session.poseHistories, model)) return false;
  current->keys = step.before;
  step.poseUndoSteps = undoStepCount(session.poseHistories, model);
  step.poseRedoSteps = redoStepCount(session.poseHistories, model);
  showTitle(session, "Undo: " + step.label);
  current->redo.push_back(std::move(step));
  current->undo.pop_back();
  showPoseAtTime(session);
  return true;
}

bool redoKeyChange(Session& session) {
  ModelMotion* current = currentMotion(session);
  if (current == nullptr || current->redo.empty()) return false;
  Model& model = *session.interaction.currentModel;
  KeyStep& step = current->redo.back();
  if (step.poseUndoSteps != undoStepCount(session.poseHistories, model) ||
      step.poseRedoSteps != redoStepCount(session.poseHistories, model))
    return false;
  current->keys = step.after;
  showTitle(session, "Redo: " + step.label);
  current->undo.push_back(std::move(step));
  current->redo.pop_back();
  showPoseAtTime(session);
  return true;
}
