#include "actions/BoneDrag.h"

#include <cstdio>

#include "model/Bone.h"
#include "posing/RotationDrag.h"
#include "posing/TwoBoneIk.h"
#include "state/IkChain.h"
#include "state/InteractionState.h"

void dragRotateBone(int x, int y) {
  const int dx = pixelDelta(x, interaction.lastMouseX);
  const int dyUp = pixelDelta(interaction.lastMouseY, y);
  if (Bone* bone = interaction.selectedBone) {
    if (interaction.dragMode == TwoBoneIK) {
      solveTwoBoneIk(dyUp);
    } else {
      bone->orientation =
          draggedOrientation(*bone, interaction.dragMode, interaction.cameraYaw, interaction.cameraPitch, dx, dyUp);
    }
  }
  interaction.lastMouseX = x;
  interaction.lastMouseY = y;
}

void resetBoneOrientation() {
  if (Bone* bone = interaction.selectedBone) bone->orientation = identity;
}

void setSelectedBoneAngles(const EulerAngles& angles) {
  if (Bone* bone = interaction.selectedBone) bone->orientation = orientationFromAngles(angles, bone->orientation);
}

void startTwoBoneIk() {
  if (!interaction.selectedBone) return;
  if (!twoBoneChainFrom(*interaction.selectedBone, ikChain, interaction.ikDistance)) return;
  interaction.dragMode = TwoBoneIK;
}

void solveTwoBoneIk(int dyUp) {
  IkStep step;
  if (!twoBoneIkStep(ikChain, interaction.ikDistance, dyUp, step)) return;
  interaction.ikDistance = step.distance;
  std::snprintf(interaction.statusMessage, sizeof interaction.statusMessage, "angle: %g\n", step.angle);
  ikChain.endBone->orientation = step.end;
  ikChain.middleBone->orientation = step.middle;
  ikChain.rootBone->orientation = step.root;
}
