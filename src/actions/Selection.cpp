#include "actions/Selection.h"

#include "actions/BoneDrag.h"
#include "actions/ViewportPosing.h"
#include "model/Model.h"
#include "state/Session.h"

int wrapIndex(int a, int n) {
  // The remainder takes the sign of a: with n = 5, -1 gives -1 and becomes 4, while 7 gives 2.
  const int r = a % n;  // truncating division's remainder
  return r < 0 ? r + n : r;
}

void selectBone(Session& session, int index) {
  session.interaction.selectedBoneIndex = wrapIndex(index, session.interaction.currentModel->boneCount());
  session.interaction.selectedBone = &session.interaction.currentModel->bone(session.interaction.selectedBoneIndex);
  // Selecting another bone leaves the two-bone IK mode; the rotation modes stay.
  session.interaction.dragMode = static_cast<DragMode>(session.interaction.dragMode % 4);
}

void selectModel(Session& session, int index) {
  const Model* before = session.interaction.currentModel;
  session.interaction.currentModelIndex = wrapIndex(index, static_cast<int>(session.models.size()));
  session.interaction.selectedBoneIndex = 0;
  session.interaction.currentModel = &session.models[static_cast<size_t>(session.interaction.currentModelIndex)];
  session.interaction.selectedBone = &session.interaction.currentModel->bone(0);
  session.interaction.dragMode = Heading;
  // The orbit is about the current model: another one takes it over from where it stands, so
  // that its motion moves the camera with it and not at the last model's offset.
  if (session.interaction.currentModel != before) followModel(session);
}

void cycleDragMode(Session& session) {
  session.interaction.dragMode = static_cast<DragMode>((session.interaction.dragMode + 1) % 4);
}

void chooseDragMode(Session& session, DragMode mode) {
  if (mode == TwoBoneIK) {
    startTwoBoneIk(session);
  } else if (mode >= Heading && mode < TwoBoneIK) {
    session.interaction.dragMode = mode;
  }
}
