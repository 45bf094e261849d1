#pragma once

#include "platform/Window.h"

// Key down with a virtual-key code: F2 saves the pose, F3 loads it, Backspace resets the
// selected bone; every other key does nothing.
void handleKeyDown(int virtualKey);
// One typed character: mode cycling, bone and model selection, the toggles and the IK set-up.
// Letters are case-sensitive; only the lower-case ones act.
void handleChar(int character);
// Starts a drag at client (x, y) with the given button, unless one is already running.
void handleButtonDown(bool rightButton, int x, int y);
// Ends any drag, whichever button was released.
void handleButtonUp();
// One mouse move of a drag, with the button and Shift states as of the move.
void handleMouseMove(int x, int y, platform::KeyStates keys);
// a modulo n brought into 0 .. n - 1; n must be at least 1.
int wrapIndex(int a, int n);
