#pragma once

// The window title that tells the user the selected bone was reset.
inline constexpr char boneResetTitle[] = "Bone orientation reset.";

// One step of a left-button bone drag to client position (x, y), by the current drag mode;
// ends with lastMouseX = x and lastMouseY = y.
void dragRotateBone(int x, int y);
// Turns the selected bone back to no rotation and says so in the window title.
void resetBoneOrientation();
