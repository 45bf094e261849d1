#pragma once

// The view switches that the keys and the panel share, each turning one on or off.
void toggleSupersampling();
void toggleClipPlaneMode();
void toggleSoftShadows();
void toggleMoveModelMode();
void toggleWireframe();
// Flips whether the posing panel is shown (the window's input handling lets go of the
// panel's fields first).
void toggleShownPanel();
// Puts the camera's yaw, pitch and distance back to their start values.
void resetView();
