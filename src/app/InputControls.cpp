#include "app/InputControls.h"

#include "actions/HandPosing.h"
#include "actions/KeyEdits.h"
#include "actions/PoseDialogs.h"
#include "actions/PoseEdits.h"
#include "actions/ReferenceImage.h"
#include "actions/Selection.h"
#include "actions/ViewSwitches.h"
#include "actions/ViewportPosing.h"
#include "app/Frame.h"
#include "state/InteractionState.h"
#include "state/Session.h"
#include "model/Model.h"
#include "panel/Panel.h"
#include "actions/BoneDrag.h"
#include "posing/TwoBoneIk.h"

namespace {

// The motion factors are single-precision constants; the products are added to doubles.
constexpr float cameraDistancePerPixel = 0.3f;
constexpr float cameraYawPerPixel = 0.3f;
constexpr float cameraPitchPerPixel = 0.1f;
constexpr float clipAngleXPerPixel = 0.01f;
constexpr float clipAngleZPerPixel = 0.03f;

double scaled(int pixels, float factor) { return static_cast<double>(static_cast<float>(pixels) * factor); }

// A left-button drag in clip plane mode: Shift turns the plane, the buttons move it.
void dragClipPlane(Session& session, int dx, int dy, platform::KeyStates keys) {
  if (keys.shift) {
    session.interaction.clipPlaneAngleX -= scaled(dy, clipAngleXPerPixel);
    session.interaction.clipPlaneAngleZ += scaled(dx, clipAngleZPerPixel);
  } else if (keys.leftButton && keys.rightButton) {
    session.interaction.clipPlanePosition.z -= dy;
  } else if (keys.leftButton) {
    session.interaction.clipPlanePosition.x += dx;
    session.interaction.clipPlanePosition.y += dy;
  }
}

// A left-button drag in move-model mode: with the right button too it moves in depth.
void dragModel(Session& session, int dx, int dy, platform::KeyStates keys) {
  Vector3& position = session.interaction.currentModel->position;
  if (keys.rightButton) {
    position.z -= dy;
  } else {
    position.x += dx;
    position.y += dy;
  }
}

// The left button moves the clip plane or the model in those modes, so a click picks nothing
// there; without a window there is no GL context to draw the pick in.
void selectBoneUnder(Session& session, int x, int y) {
  if (session.interaction.clipPlaneMode || session.interaction.moveModelMode || session.window == nullptr) return;
  const int bone = boneUnderPixel(session, x, y);
  if (bone >= 0) selectBone(session, bone);
}

// Ctrl with the left button on a bone's surface starts a reach of that bone (selected for it);
// off every bone the drag moves nothing, so a reach that missed loses no pose.
void startReachOnBone(Session& session, bool rightButton, int x, int y, platform::KeyStates keys) {
  session.interaction.missedReach = false;
  if (rightButton || !keys.ctrl || session.window == nullptr) return;
  const int bone = boneUnderPixel(session, x, y);
  if (bone < 0) {
    session.interaction.missedReach = true;
    return;
  }
  selectBone(session, bone);
  beginReach(session);
}

// One step of a reach: the tip to the point under the pointer in its plane; with Shift a hand
// or a foot keeps its turn in the scene.
void reachToPointer(Session& session, int x, int y, platform::KeyStates keys) {
  Vector3 target;
  if (pointerOnPlane(session, x, y, reachPlanePoint(session), target)) reachStep(session, target, keys.shift);
}

}  // namespace

void handleMouseWheel(Session& session, int notches) { turnWheel(session, notches); }

void handleKeyDown(Session& session, int virtualKey) {
  switch (virtualKey) {
    case platform::keyF2: savePose(session); break;
    case platform::keyF3: loadPoseEdit(session); break;
    case platform::keyBackspace: resetBoneEdit(session); break;
    default: break;
  }
}

void handleChar(Session& session, int character) {
  switch (character) {
    case ' ': cycleDragMode(session); break;
    case '[': selectBone(session, session.interaction.selectedBoneIndex - 1); break;
    case ']': selectBone(session, session.interaction.selectedBoneIndex + 1); break;
    case 'a': toggleSupersampling(session); break;
    case 'c': toggleClipPlaneMode(session); break;
    case 'i': startTwoBoneIk(session); break;
    case 'k': setKeyAtCurrentTime(session); break;
    case 's': toggleSoftShadows(session); break;
    case 't': toggleMoveModelMode(session); break;
    case 'w': toggleWireframe(session); break;
    case 'f': switchOrbitCharacter(session); break;
    case 'g': dropToFloorEdit(session); break;
    case 'h': cycleHandShape(session); break;
    case 'l': switchJointLimits(session); break;
    case 'p': switchFeetPinned(session); break;
    case 'r': toggleReferenceShown(session); break;
    case '{': selectModel(session, session.interaction.currentModelIndex - 1); break;
    case '}': selectModel(session, session.interaction.currentModelIndex + 1); break;
    default: break;
  }
}

void handleButtonDown(Session& session, bool rightButton, int x, int y, platform::KeyStates keys) {
  // A second button during a drag neither restarts it nor moves its last position.
  if (session.interaction.dragging) {
    session.interaction.clickPending = false;
    return;
  }
  startReachOnBone(session, rightButton, x, y, keys);
  if (rightButton && session.interaction.orbitCharacter) centreOrbit(session);
  pinFeetForDrag(session);
  session.interaction.clickPending = !rightButton;
  session.interaction.dragStartedWithRight = rightButton;
  session.interaction.dragging = true;
  session.interaction.lastMouseX = x;
  session.interaction.lastMouseY = y;
  if (session.window != nullptr) platform::captureMouse(*session.window, true);
  beginDragEdit(session);
}

void handleButtonUp(Session& session, bool rightButton, int x, int y) {
  const bool click = session.interaction.clickPending && !rightButton && x == session.interaction.lastMouseX &&
                     y == session.interaction.lastMouseY;
  session.interaction.clickPending = false;
  if (session.interaction.dragging) endDragEdit(session);
  session.interaction.dragging = false;
  session.interaction.reaching = false;
  session.interaction.missedReach = false;
  if (session.window != nullptr) platform::captureMouse(*session.window, false);
  if (click) selectBoneUnder(session, x, y);
}

void handleMouseMove(Session& session, int x, int y, platform::KeyStates keys) {
  session.interaction.clickPending = false;
  if (!session.interaction.dragging) return;
  const int dx = x - session.interaction.lastMouseX;
  const int dy = y - session.interaction.lastMouseY;
  if (session.interaction.dragStartedWithRight) {
    if (keys.leftButton) {
      session.interaction.cameraDistance += scaled(dy, cameraDistancePerPixel);
    } else {
      session.interaction.cameraYaw += scaled(dx, cameraYawPerPixel);
      session.interaction.cameraPitch += scaled(dy, cameraPitchPerPixel);
    }
  } else if (session.interaction.reaching) {
    if (keys.leftButton) reachToPointer(session, x, y, keys);
  } else if (session.interaction.missedReach) {
    // A Ctrl drag that began off every bone: nothing moves.
  } else if (session.interaction.clipPlaneMode) {
    dragClipPlane(session, dx, dy, keys);
  } else if (!keys.leftButton) {
    // The left button is no longer down (released outside the window): nothing moves.
  } else if (session.interaction.moveModelMode) {
    dragModel(session, dx, dy, keys);
    keepFeetDuringDrag(session);
  } else if (!keys.rightButton) {
    // dragRotateBone reads the previous position and then stores this one itself.
    dragRotateBone(session, x, y);
    keepDraggedBonesInRange(session);
    keepFeetDuringDrag(session);
    return;
  }
  session.interaction.lastMouseX = x;
  session.interaction.lastMouseY = y;
}

void togglePanel(Session& session) {
  if (session.interaction.panelVisible) releasePanel(session);
  toggleShownPanel(session);
}
