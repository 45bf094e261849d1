#pragma once

#include <string>

struct Session;

// Pose edits of the current model as undo steps, and the undo, redo and mirror actions that
// the Ctrl keys and the posing panel share, each saying in the window title what it did.

// Starts an edit of the current model's pose, to be ended by endCurrentPoseEdit. A drag's
// edit still open is first ended as a step of its own and picks up again after this edit.
void beginCurrentPoseEdit(Session& session);
// Ends the edit begun by beginCurrentPoseEdit: one undo step with that label (for example
// "bone reset", "pose load") when the pose changed bit for bit, none when it did not.
void endCurrentPoseEdit(Session& session, const char* label);

// Runs edit() on the current model's pose as one undo step labelled label.
template <class Edit>
void editCurrentPose(Session& session, const char* label, Edit&& edit) {
  beginCurrentPoseEdit(session);
  edit();
  endCurrentPoseEdit(session, label);
}

// Starts the edit of a left- or right-button drag (button down); allocates nothing.
void beginDragEdit(Session& session);
// Ends the drag's edit (button up): one step "drag of <bone>" (the bone selected when the
// drag began), or "model move" in move-model mode, when the pose changed; allocates nothing.
void endDragEdit(Session& session);

// Undoes the current model's last step (a pose edit or a key change); the title becomes
// "Undo: <label>" or "Nothing to undo".
void undoPoseEdit(Session& session);
// Redoes the current model's first undone step; the title becomes "Redo: <label>" or
// "Nothing to redo".
void redoPoseEdit(Session& session);
// Mirrors the current model's whole pose as one step "mirror"; the title says so.
void mirrorPose(Session& session);
// Copies the selected bone's side onto the other side as one step "side copy"; with a bone
// of neither side selected changes nothing, and the title says so.
void copySideToOther(Session& session);

// F3: loadPose as one undo step.
void loadPoseEdit(Session& session);
// loadPoseFrom(name) as one undo step, as F3 loads.
void loadPoseFromEdit(Session& session, const std::string& name);
// Backspace: the selected bone back to no rotation as one undo step; the title says so.
void resetBoneEdit(Session& session);
