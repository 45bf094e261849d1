#include "actions/Selection.h"

#include "actions/BoneDrag.h"
#include "model/Model.h"
#include "state/ShellState.h"

int wrapIndex(int a, int n) {
  const int r = a % n;  // truncating division's remainder
  return r < 0 ? r + n : r;
}

void selectBone(int index) {
  interaction.selectedBoneIndex = wrapIndex(index, interaction.currentModel->boneCount());
  interaction.selectedBone = &interaction.currentModel->bone(interaction.selectedBoneIndex);
  // Selecting another bone leaves the two-bone IK mode; the rotation modes stay.
  interaction.dragMode = static_cast<DragMode>(interaction.dragMode % 4);
}

void selectModel(int index) {
  interaction.currentModelIndex = wrapIndex(index, static_cast<int>(models.size()));
  interaction.selectedBoneIndex = 0;
  interaction.currentModel = &models[static_cast<size_t>(interaction.currentModelIndex)];
  interaction.selectedBone = &interaction.currentModel->bone(0);
  interaction.dragMode = Heading;
}

void cycleDragMode() { interaction.dragMode = static_cast<DragMode>((interaction.dragMode + 1) % 4); }

void chooseDragMode(DragMode mode) {
  if (mode == TwoBoneIK) {
    startTwoBoneIk();
  } else if (mode >= Heading && mode < TwoBoneIK) {
    interaction.dragMode = mode;
  }
}
