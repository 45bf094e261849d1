#include "actions/PoseEdits.h"

#include <cstdio>
#include <string>

#include "actions/BoneDrag.h"
#include "actions/KeyEdits.h"
#include "actions/Messages.h"
#include "actions/PoseDialogs.h"
#include "state/InteractionState.h"
#include "state/ShellState.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "posing/PoseHistory.h"
#include "posing/PoseMirror.h"

namespace {

// The label of the undo steps of pose loads.
constexpr const char* poseLoadLabel = "pose load";

// The drag whose edit is open: its model and the bone it turns, as of button down.
struct DragEdit {
  Model* model = nullptr;
  const Bone* bone = nullptr;
  bool moveModel = false;
  bool open = false;
};

DragEdit dragEdit;
char dragLabel[poseLabelCapacity];

// A drag edit left open when the interaction state was reset (tests, a fresh replay) is
// forgotten: its model may be gone.
void endOpenDragEdit() {
  if (!dragEdit.open || !interaction.dragging) return;
  dragEdit.open = false;
  if (dragEdit.moveModel || dragEdit.bone == nullptr) {
    std::snprintf(dragLabel, sizeof dragLabel, "model move");
  } else {
    std::snprintf(dragLabel, sizeof dragLabel, "drag of %s", dragEdit.bone->name.c_str());
  }
  endPoseEdit(*dragEdit.model, dragLabel);
}

// After an edit made during a drag, the rest of the drag is an edit of its own.
void resumeDragEdit() {
  if (!interaction.dragging || dragEdit.model == nullptr || dragEdit.open) return;
  beginPoseEdit(*dragEdit.model);
  dragEdit.open = true;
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
  if (interaction.currentModel != nullptr) beginPoseEdit(*interaction.currentModel);
}

void endCurrentPoseEdit(const char* label) {
  if (interaction.currentModel != nullptr) endPoseEdit(*interaction.currentModel, label);
  resumeDragEdit();
}

void beginDragEdit() {
  if (interaction.currentModel == nullptr) return;
  dragEdit.model = interaction.currentModel;
  dragEdit.bone = interaction.selectedBone;
  dragEdit.moveModel = interaction.moveModelMode && !interaction.clipPlaneMode;
  dragEdit.open = true;
  beginPoseEdit(*dragEdit.model);
}

void endDragEdit() {
  endOpenDragEdit();
  dragEdit.model = nullptr;
}

void undoPoseEdit() {
  if (interaction.currentModel == nullptr) return;
  outsideDragEdit([] {
    if (undoKeyChange()) return;
    const char* label = undoPoseStep(*interaction.currentModel);
    showTitle(label != nullptr ? std::string("Undo: ") + label : "Nothing to undo");
  });
}

void redoPoseEdit() {
  if (interaction.currentModel == nullptr) return;
  outsideDragEdit([] {
    if (redoKeyChange()) return;
    const char* label = redoPoseStep(*interaction.currentModel);
    showTitle(label != nullptr ? std::string("Redo: ") + label : "Nothing to redo");
  });
}

void mirrorPose() {
  if (interaction.currentModel == nullptr) return;
  editCurrentPose("mirror", [] { mirrorWholePose(*interaction.currentModel); });
  showTitle("Pose mirrored.");
}

void copySideToOther() {
  const Bone* bone = interaction.selectedBone;
  if (interaction.currentModel == nullptr || bone == nullptr) return;
  const BodySide side = sideOf(bone->name);
  if (side == BodySide::Middle) {
    showTitle("Nothing copied: " + bone->name + " is on neither side.");
    return;
  }
  editCurrentPose("side copy", [side] { copySideToPartners(*interaction.currentModel, side); });
  showTitle(side == BodySide::Left ? "Left side copied to the right." : "Right side copied to the left.");
}

void loadPoseEdit() { editCurrentPose(poseLoadLabel, loadPose); }

void loadPoseFromEdit(const std::string& name) {
  editCurrentPose(poseLoadLabel, [&name] { loadPoseFrom(name); });
}

void resetBoneEdit() {
  editCurrentPose("bone reset", resetBoneOrientation);
  if (interaction.selectedBone != nullptr) showTitle(boneResetTitle);
}

void forgetDragEdit() { dragEdit = DragEdit{}; }
