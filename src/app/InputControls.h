#pragma once

#include <string>

#include "state/InteractionState.h"
#include "platform/Window.h"

// Key down with a virtual-key code: F2 saves the pose, F3 loads it, Backspace resets the
// selected bone; every other key does nothing.
void handleKeyDown(int virtualKey);
// One typed character: mode cycling, bone and model selection, the toggles and the IK set-up.
// Letters are case-sensitive; only the lower-case ones act.
void handleChar(int character);
// Starts a drag at client (x, y) with the given button, unless one is already running.
void handleButtonDown(bool rightButton, int x, int y);
// Ends any drag, whichever button was released at client (x, y). A left press released at
// its own pixel with no move and no other press between is a click: it selects the bone
// drawn there by the rule of '[' and ']' (outside clip plane and move-model modes, with a
// window to draw in); on background it changes nothing.
void handleButtonUp(bool rightButton, int x, int y);
// One mouse move of a drag, with the button and Shift states as of the move.
void handleMouseMove(int x, int y, platform::KeyStates keys);
// a modulo n brought into 0 .. n - 1; n must be at least 1.
int wrapIndex(int a, int n);

// The actions of the letters and keys by name, for the keys and the panel alike.
// Selects the current model's bone index modulo the bone count; leaves two-bone IK for heading.
void selectBone(int index);
// Selects model index modulo the model count, with its root bone and heading.
void selectModel(int index);
// Next rotation mode: heading, pitch, roll, screen-aligned, heading; from two-bone IK pitch.
void cycleDragMode();
// One of the four rotation modes, or two-bone IK set up as 'i' does (needs a grandparent).
void chooseDragMode(DragMode mode);
// The view switches, each turned on or off.
void toggleSupersampling();
void toggleClipPlaneMode();
void toggleSoftShadows();
void toggleMoveModelMode();
void toggleWireframe();
// Shows or hides the posing panel.
void togglePanel();
// Puts the camera's yaw, pitch and distance back to their start values.
void resetView();
// F3: loadPose as one undo step.
void loadPoseEdit();
// loadPoseFrom(name) as one undo step, as F3 loads.
void loadPoseFromEdit(const std::string& name);
// Backspace: resetBoneOrientation as one undo step.
void resetBoneEdit();
// Every bone of the current model back to no rotation, as one undo step.
void resetAllBonesEdit();
