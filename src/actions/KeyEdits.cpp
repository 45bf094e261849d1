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

// The most key changes each model's undo holds.
constexpr size_t keyStepCapacity = 64;

}  // namespace

// Applying a change leaves in it what reverses it, which is why the same stored change serves undo
// and then redo. It therefore has to be applied before it is moved into the step. The step also
// records how many pose undo steps exist now, which places it among them.
void changeKeys(Session& session, ModelMotion& current, KeyChange change, const char* label) {
  applyKeyChange(current.keys, change);
  current.undo.push_back(
      {label, std::move(change), undoStepCount(session.poseHistories, *session.interaction.currentModel), 0});
  // The 65th step pushes out the oldest one, which can then no longer be undone.
  if (current.undo.size() > keyStepCapacity) current.undo.erase(current.undo.begin());
  // The undone steps were made against the keys as they were before this change, so they no longer
  // fit.
  current.redo.clear();
  showPoseAtTime(session);
}

void setKeyAtCurrentTime(Session& session) {
  ModelMotion* current = currentMotion(session);
  if (current == nullptr) return;
  std::vector<Quaternion> pose;
  // Orientations are stored in the order of the model's bones and as unit quaternions.
  for (const Bone& bone : session.interaction.currentModel->bones) pose.push_back(unitOrIdentity(bone.orientation));
  changeKeys(session, *current,
             keySetChange(current->keys, session.motion.time, pose, session.interaction.currentModel->position),
             "key set");
  showTitle(session, "Key set at " + timeText(session.motion.time) + ".");
}

void removeKeyAtCurrentTime(Session& session) {
  ModelMotion* current = currentMotion(session);
  if (current == nullptr) return;
  const int index = keyAt(current->keys, session.motion.time);
  // Returns before changeKeys, so a failed removal adds no undo step and keeps the redo list.
  if (index < 0) {
    showTitle(session, "No key at " + timeText(session.motion.time) + ".");
    return;
  }
  changeKeys(session, *current, keyRemoveChange(index), "key removal");
  showTitle(session, "Key removed at " + timeText(session.motion.time) + ".");
}

bool undoKeyChange(Session& session) {
  ModelMotion* current = currentMotion(session);
  if (current == nullptr || current->undo.empty()) return false;
  Model& model = *session.interaction.currentModel;
  KeyStep& step = current->undo.back();
  // Equal counts mean no pose step is newer. A key set at 3 pose steps has to wait while there are
  // 4, until that later pose edit is undone.
  if (step.poseUndoSteps != undoStepCount(session.poseHistories, model)) return false;
  applyKeyChange(current->keys, step.change);
  step.poseUndoSteps = undoStepCount(session.poseHistories, model);
  // Redo needs both counts to match again. If the key change is undone with 3 steps to undo and 1
  // to redo, it comes back only at 3 and 1, ahead of that waiting pose step.
  step.poseRedoSteps = redoStepCount(session.poseHistories, model);
  showTitle(session, "Undo: " + step.label);
  // step refers into the undo list, so the title reads its label before this move, and the entry
  // is popped after it.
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
  applyKeyChange(current->keys, step.change);
  showTitle(session, "Redo: " + step.label);
  current->undo.push_back(std::move(step));
  current->redo.pop_back();
  showPoseAtTime(session);
  return true;
}
