/*
 * Applies left-button drags, resets and typed angles to the selected bone. A drag step turns that
 * bone directly or, in two-bone IK mode, works on the chain that startTwoBoneIk stored in the
 * session. That chain and ikDistance carry over from step to step, so startTwoBoneIk has to
 * succeed before solveTwoBoneIk is used.
 */
#include "actions/BoneDrag.h"

#include <cstdio>

#include "model/Bone.h"
#include "posing/RotationDrag.h"
#include "posing/TwoBoneIk.h"
#include "state/IkChain.h"
#include "state/InteractionState.h"
#include "state/Session.h"

void dragRotateBone(Session& session, int x, int y) {
  const int dx = pixelDelta(x, session.interaction.lastMouseX);
  // The arguments are swapped compared with dx because client y grows downward while dyUp counts
  // upward motion.
  const int dyUp = pixelDelta(session.interaction.lastMouseY, y);
  if (Bone* bone = session.interaction.selectedBone) {
    if (session.interaction.dragMode == TwoBoneIK) {
      solveTwoBoneIk(session, dyUp);
    } else {
      bone->orientation = draggedOrientation(*bone, session.interaction.dragMode, session.interaction.cameraYaw,
                                             session.interaction.cameraPitch, dx, dyUp);
    }
  }
  // Stored even when no bone is selected, so the next step measures from here and not from an
  // older position.
  session.interaction.lastMouseX = x;
  session.interaction.lastMouseY = y;
}

void resetBoneOrientation(Session& session) {
  if (Bone* bone = session.interaction.selectedBone) bone->orientation = identity;
}

void setSelectedBoneAngles(Session& session, const EulerAngles& angles) {
  if (Bone* bone = session.interaction.selectedBone)
    bone->orientation = orientationFromAngles(angles, bone->orientation);
}

void startTwoBoneIk(Session& session) {
  if (!session.interaction.selectedBone) return;
  // A chain that cannot be built leaves the drag mode as it was; the mode changes last, once the
  // chain is ready.
  if (!twoBoneChainFrom(*session.interaction.selectedBone, session.ikChain, session.interaction.ikDistance)) return;
  if (session.interaction.currentModel != nullptr) bendTheHumanWay(*session.interaction.currentModel, session.ikChain);
  session.interaction.dragMode = TwoBoneIK;
}

void solveTwoBoneIk(Session& session, int dyUp) {
  IkStep step;
  // A step without a solution leaves the distance, the status line and all three bones untouched.
  if (!twoBoneIkStep(session.ikChain, session.interaction.ikDistance, dyUp, step)) return;
  session.interaction.ikDistance = step.distance;
  std::snprintf(session.interaction.statusMessage, sizeof session.interaction.statusMessage, "angle: %g\n", step.angle);
  session.ikChain.endBone->orientation = step.end;
  session.ikChain.middleBone->orientation = step.middle;
  session.ikChain.rootBone->orientation = step.root;
}
