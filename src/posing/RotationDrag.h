#pragma once

// One step of a left-button bone drag to client position (x, y), by the current drag mode;
// ends with lastMouseX = x and lastMouseY = y.
void dragRotateBone(int x, int y);
// Turns the selected bone back to no rotation and says so in the window title.
void resetBoneOrientation();
