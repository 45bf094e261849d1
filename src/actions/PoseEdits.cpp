/*
 * Wraps each change of the current model's pose in a begin and an end call on the session's pose
 * histories, which makes it one undo step. The shared state is session.dragEdit: the model, bone
 * and mode of a mouse drag, and whether its step is open. A command given during a drag first
 * closes the drag's step, then runs, then opens a new one for the rest of the drag, so the steps
 * never nest.
 */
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
void endOpenDragEdit(Session& session) {
  if (!session.dragEdit.open || !session.interaction.dragging) return;
  session.dragEdit.open = false;
  // A fixed buffer needs no allocation; a long bone name is cut to fit.
  char label[poseLabelCapacity];
  if (session.dragEdit.moveModel || session.dragEdit.bone == nullptr) {
    std::snprintf(label, sizeof label, "model move");
  } else {
    std::snprintf(label, sizeof label, "drag of %s", session.dragEdit.bone->name.c_str());
  }
  endPoseEdit(session.poseHistories, *session.dragEdit.model, label);
}

// After an edit made during a drag, the rest of the drag is an edit of its own.
void resumeDragEdit(Session& session) {
  // A model still set in dragEdit marks a drag that endDragEdit has not finished yet; only such a
  // drag gets a new step.
  if (!session.interaction.dragging || session.dragEdit.model == nullptr || session.dragEdit.open) return;
  beginPoseEdit(session.poseHistories, *session.dragEdit.model);
  session.dragEdit.open = true;
}

// Runs one history action outside any drag edit.
template <class Action>
void outsideDragEdit(Session& session, Action&& action) {
  endOpenDragEdit(session);
  action();
  resumeDragEdit(session);
}

}  // namespace

void beginCurrentPoseEdit(Session& session) {
  endOpenDragEdit(session);
  if (session.interaction.currentModel != nullptr)
    beginPoseEdit(session.poseHistories, *session.interaction.currentModel);
}

// The current model is looked up again here, so the edit in between must not switch to another
// one.
void endCurrentPoseEdit(Session& session, const char* label) {
  if (session.interaction.currentModel != nullptr)
    endPoseEdit(session.poseHistories, *session.interaction.currentModel, label);
  resumeDragEdit(session);
}

void beginDragEdit(Session& session) {
  if (session.interaction.currentModel == nullptr) return;
  session.dragEdit.model = session.interaction.currentModel;
  session.dragEdit.bone = session.interaction.selectedBone;
  // Clip plane mode wins over move-model mode, so such a drag is labelled by its bone if one was
  // selected.
  session.dragEdit.moveModel = session.interaction.moveModelMode && !session.interaction.clipPlaneMode;
  session.dragEdit.open = true;
  beginPoseEdit(session.poseHistories, *session.dragEdit.model);
}

// Must run while interaction.dragging is still set, or the open step is not recorded. Clearing the
// model keeps later edits from reopening it.
void endDragEdit(Session& session) {
  endOpenDragEdit(session);
  session.dragEdit.model = nullptr;
}

void undoPoseEdit(Session& session) {
  if (session.interaction.currentModel == nullptr) return;
  outsideDragEdit(session, [&] {
    // A true answer ends the action here, so one command does not take back a key change and a
    // pose step together.
    if (undoKeyChange(session)) return;
    const char* label = undoPoseStep(session.poseHistories, *session.interaction.currentModel);
    showTitle(session, label != nullptr ? std::string("Undo: ") + label : "Nothing to undo");
  });
}

void redoPoseEdit(Session& session) {
  if (session.interaction.currentModel == nullptr) return;
  outsideDragEdit(session, [&] {
    if (redoKeyChange(session)) return;
    const char* label = redoPoseStep(session.poseHistories, *session.interaction.currentModel);
    showTitle(session, label != nullptr ? std::string("Redo: ") + label : "Nothing to redo");
  });
}

void mirrorPose(Session& session) {
  if (session.interaction.currentModel == nullptr) return;
  editCurrentPose(session, "mirror", [&] { mirrorWholePose(*session.interaction.currentModel); });
  showTitle(session, "Pose mirrored.");
}

void copySideToOther(Session& session) {
  const Bone* bone = session.interaction.selectedBone;
  if (session.interaction.currentModel == nullptr || bone == nullptr) return;
  const BodySide side = sideOfBone(*bone);
  // Returns before an edit is begun, so a middle bone leaves the history and any open drag step
  // alone.
  if (side == BodySide::Middle) {
    showTitle(session, "Nothing copied: " + bone->name + " is on neither side.");
    return;
  }
  editCurrentPose(session, "side copy",
                  [&session, side] { copySideToPartners(*session.interaction.currentModel, side); });
  showTitle(session, side == BodySide::Left ? "Left side copied to the right." : "Right side copied to the left.");
}

void loadPoseEdit(Session& session) {
  // The question is asked inside the edit; a declined or failed load leaves the pose as it was and
  // so adds no step.
  editCurrentPose(session, poseLoadLabel, [&session] { loadPose(session); });
}

void loadPoseFromEdit(Session& session, const std::string& name) {
  editCurrentPose(session, poseLoadLabel, [&session, &name] { loadPoseFrom(session, name); });
}

void resetBoneEdit(Session& session) {
  editCurrentPose(session, "bone reset", [&session] { resetBoneOrientation(session); });
  if (session.interaction.selectedBone != nullptr) showTitle(session, boneResetTitle);
}
