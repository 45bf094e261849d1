#pragma once

#include "platform/Window.h"

struct Session;

// Key down with a virtual-key code: F2 saves the pose, F3 loads it, Backspace resets the
// selected bone; every other key does nothing.
void handleKeyDown(Session& session, int virtualKey);
// One typed character: mode cycling, bone and model selection, the toggles and the IK set-up.
// Letters are case-sensitive; only the lower-case ones act.
void handleChar(Session& session, int character);
// Starts a drag at client (x, y) with the given button, unless one is already running; Ctrl
// with the left button on a bone's surface makes it a reach of that bone, off every bone a
// drag that moves nothing.
void handleButtonDown(Session& session, bool rightButton, int x, int y, platform::KeyStates keys = {});
// Ends any drag, whichever button was released at client (x, y). A left press released at
// its own pixel with no move and no other press between is a click: it selects the bone
// drawn there by the rule of '[' and ']' (outside clip plane and move-model modes, with a
// window to draw in); on background it changes nothing.
void handleButtonUp(Session& session, bool rightButton, int x, int y);
// One mouse move of a drag, with the button and Shift states as of the move.
void handleMouseMove(Session& session, int x, int y, platform::KeyStates keys);
// The mouse wheel turned by notches, positive away from the user: toward the screen brings
// the camera nearer.
void handleMouseWheel(Session& session, int notches);
// Shows or hides the posing panel, letting go of a panel field that has the mouse or keys.
void togglePanel(Session& session);
