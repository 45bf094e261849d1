#include "app/InputControls.h"

#include "actions/KeyEdits.h"
#include "actions/PoseDialogs.h"
#include "actions/PoseEdits.h"
#include "actions/Selection.h"
#include "actions/ViewSwitches.h"
#include "actions/ViewportPosing.h"
#include "app/Frame.h"
#include "state/InteractionState.h"
#include "state/ShellState.h"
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
void dragClipPlane(int dx, int dy, platform::KeyStates keys) {
  if (keys.shift) {
    interaction.clipPlaneAngleX -= scaled(dy, clipAngleXPerPixel);
    interaction.clipPlaneAngleZ += scaled(dx, clipAngleZPerPixel);
  } else if (keys.leftButton && keys.rightButton) {
    interaction.clipPlanePosition.z -= dy;
  } else if (keys.leftButton) {
    interaction.clipPlanePosition.x += dx;
    interaction.clipPlanePosition.y += dy;
  }
}

// A left-button drag in move-model mode: with the right button too it moves in depth.
void dragModel(int dx, int dy, platform::KeyStates keys) {
  Vector3& position = interaction.currentModel->position;
  if (keys.rightButton) {
    position.z -= dy;
  } else {
    position.x += dx;
    position.y += dy;
  }
}

// The left button moves the clip plane or the model in those modes, so a click picks nothing
// there; without a window there is no GL context to draw the pick in.
void selectBoneUnder(int x, int y) {
  if (interaction.clipPlaneMode || interaction.moveModelMode || mainWindow == nullptr) return;
  const int bone = boneUnderPixel(x, y);
  if (bone >= 0) selectBone(bone);
}

// Ctrl with the left button on a bone's surface starts a reach of that bone (selected for it);
// anywhere else the press starts the drag it starts without Ctrl.
void startReachOnBone(bool rightButton, int x, int y, platform::KeyStates keys) {
  if (rightButton || !keys.ctrl || mainWindow == nullptr) return;
  const int bone = boneUnderPixel(x, y);
  if (bone < 0) return;
  selectBone(bone);
  beginReach();
}

// One step of a reach: the tip to the point under the pointer in its plane.
void reachToPointer(int x, int y) {
  Vector3 target;
  if (pointerOnPlane(x, y, reachPlanePoint(), target)) reachStep(target);
}

}  // namespace

void handleMouseWheel(int notches) { turnWheel(notches); }

void handleKeyDown(int virtualKey) {
  switch (virtualKey) {
    case platform::keyF2: savePose(); break;
    case platform::keyF3: loadPoseEdit(); break;
    case platform::keyBackspace: resetBoneEdit(); break;
    default: break;
  }
}

void handleChar(int character) {
  switch (character) {
    case ' ': cycleDragMode(); break;
    case '[': selectBone(interaction.selectedBoneIndex - 1); break;
    case ']': selectBone(interaction.selectedBoneIndex + 1); break;
    case 'a': toggleSupersampling(); break;
    case 'c': toggleClipPlaneMode(); break;
    case 'i': startTwoBoneIk(); break;
    case 'k': setKeyAtCurrentTime(); break;
    case 's': toggleSoftShadows(); break;
    case 't': toggleMoveModelMode(); break;
    case 'w': toggleWireframe(); break;
    case 'f': toggleOrbitCharacter(); break;
    case 'g': dropToFloorEdit(); break;
    case 'l': toggleJointLimits(); break;
    case 'p': toggleFeetPinned(); break;
    case '{': selectModel(interaction.currentModelIndex - 1); break;
    case '}': selectModel(interaction.currentModelIndex + 1); break;
    default: break;
  }
}

void handleButtonDown(bool rightButton, int x, int y, platform::KeyStates keys) {
  // A second button during a drag neither restarts it nor moves its last position.
  if (interaction.dragging) {
    interaction.clickPending = false;
    return;
  }
  startReachOnBone(rightButton, x, y, keys);
  if (rightButton && interaction.orbitCharacter) centreOrbit();
  pinFeetForDrag();
  interaction.clickPending = !rightButton;
  interaction.dragStartedWithRight = rightButton;
  interaction.dragging = true;
  interaction.lastMouseX = x;
  interaction.lastMouseY = y;
  if (mainWindow != nullptr) platform::captureMouse(*mainWindow, true);
  beginDragEdit();
}

void handleButtonUp(bool rightButton, int x, int y) {
  const bool click = interaction.clickPending && !rightButton && x == interaction.lastMouseX && y == interaction.lastMouseY;
  interaction.clickPending = false;
  if (interaction.dragging) endDragEdit();
  interaction.dragging = false;
  interaction.reaching = false;
  if (mainWindow != nullptr) platform::captureMouse(*mainWindow, false);
  if (click) selectBoneUnder(x, y);
}

void handleMouseMove(int x, int y, platform::KeyStates keys) {
  interaction.clickPending = false;
  if (!interaction.dragging) return;
  const int dx = x - interaction.lastMouseX;
  const int dy = y - interaction.lastMouseY;
  if (interaction.dragStartedWithRight) {
    if (keys.leftButton) {
      interaction.cameraDistance += scaled(dy, cameraDistancePerPixel);
    } else {
      interaction.cameraYaw += scaled(dx, cameraYawPerPixel);
      interaction.cameraPitch += scaled(dy, cameraPitchPerPixel);
    }
  } else if (interaction.reaching) {
    if (keys.leftButton) reachToPointer(x, y);
  } else if (interaction.clipPlaneMode) {
    dragClipPlane(dx, dy, keys);
  } else if (!keys.leftButton) {
    // The left button is no longer down (released outside the window): nothing moves.
  } else if (interaction.moveModelMode) {
    dragModel(dx, dy, keys);
    keepFeetDuringDrag();
  } else if (!keys.rightButton) {
    // dragRotateBone reads the previous position and then stores this one itself.
    dragRotateBone(x, y);
    keepDraggedBonesInRange();
    keepFeetDuringDrag();
    return;
  }
  interaction.lastMouseX = x;
  interaction.lastMouseY = y;
}

void togglePanel() {
  if (interaction.panelVisible) releasePanel();
  toggleShownPanel();
}
