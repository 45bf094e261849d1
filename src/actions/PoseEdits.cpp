#include "actions/PoseEdits.h"

#include <cstdio>
#include <string>

#include "actions/BoneDrag.h"
#include "actions/KeyEdits.h"
#include "actions/Messages.h"
#include "actions/PoseDialogs.h"
#include "state/InteractionState.h"
#include "state/Session.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "posing/PoseHistory.h"
#include "posing/PoseMirror.h"

namespace {

// The label of the undo steps of pose loads.
constexpr const char* poseLoadLabel = "pose load";


// A drag edit left open when the interaction state was reset (tests, a fresh replay) is
// forgotten: its model may be gone.
void endOpenDragEdit() {
  if (!session().dragEdit.open || !session().interaction.dragging) return;
  session().dragEdit.open = false;
  char label[poseLabelCapacity];
  if (session().dragEdit.moveModel || session().dragEdit.bone == nullptr) {
    std::snprintf(label, sizeof label, "model move");
  } else {
    std::snprintf(label, sizeof label, "drag of %s", session().dragEdit.bone->name.c_str());
  }
  endPoseEdit(session().poseHistories, *session().dragEdit.model, label);
}

// After an edit made during a drag, the rest of the drag is an edit of its own.
void resumeDragEdit() {
  if (!session().interaction.dragging || session().dragEdit.model == nullptr || session().dragEdit.open) return;
  beginPoseEdit(session().poseHistories, *session().dragEdit.model);
  session().dragEdit.open = true;
}

// Runs one history action outside any drag edit.
template <class Action>
void outsideDragEdit(Action&& action) {
  endOpenDragEdit();
  action();
  resumeDragEdit();
}

}  // namespace

void beginCurrentPoseEdit() {
  endOpenDragEdit();
  if (session().interaction.currentModel != nullptr) beginPoseEdit(session().poseHistories, *session().interaction.currentModel);
}

void endCurrentPoseEdit(const char* label) {
  if (session().interaction.currentModel != nullptr) endPoseEdit(session().poseHistories, *session().interaction.currentModel, label);
  resumeDragEdit();
}

void beginDragEdit() {
  if (session().interaction.currentModel == nullptr) return;
  session().dragEdit.model = session().interaction.currentModel;
  session().dragEdit.bone = session().interaction.selectedBone;
  session().dragEdit.moveModel = session().interaction.moveModelMode && !session().interaction.clipPlaneMode;
  session().dragEdit.open = true;
  beginPoseEdit(session().poseHistories, *session().dragEdit.model);
}

void endDragEdit() {
  endOpenDragEdit();
  session().dragEdit.model = nullptr;
}

void undoPoseEdit() {
  if (session().interaction.currentModel == nullptr) return;
  outsideDragEdit([] {
    if (undoKeyChange()) return;
    const char* label = undoPoseStep(session().poseHistories, *session().interaction.currentModel);
    showTitle(label != nullptr ? std::string("Undo: ") + label : "Nothing to undo");
  });
}

void redoPoseEdit() {
  if (session().interaction.currentModel == nullptr) return;
  outsideDragEdit([] {
    if (redoKeyChange()) return;
    const char* label = redoPoseStep(session().poseHistories, *session().interaction.currentModel);
    showTitle(label != nullptr ? std::string("Redo: ") + label : "Nothing to redo");
  });
}

void mirrorPose() {
  if (session().interaction.currentModel == nullptr) return;
  editCurrentPose("mirror", [] { mirrorWholePose(*session().interaction.currentModel); });
  showTitle("Pose mirrored.");
}

void copySideToOther() {
  const Bone* bone = session().interaction.selectedBone;
  if (session().interaction.currentModel == nullptr || bone == nullptr) return;
  const BodySide side = sideOf(bone->name);
  if (side == BodySide::Middle) {
    showTitle("Nothing copied: " + bone->name + " is on neither side.");
    return;
  }
  editCurrentPose("side copy", [side] { copySideToPartners(*session().interaction.currentModel, side); });
  showTitle(side == BodySide::Left ? "Left side copied to the right." : "Right side copied to the left.");
}

void loadPoseEdit() { editCurrentPose(poseLoadLabel, loadPose); }

void loadPoseFromEdit(const std::string& name) {
  editCurrentPose(poseLoadLabel, [&name] { loadPoseFrom(name); });
}

void resetBoneEdit() {
  editCurrentPose("bone reset", resetBoneOrientation);
  if (session().interaction.selectedBone != nullptr) showTitle(boneResetTitle);
}

