#pragma once

struct Session;

// The view switches that the keys and the panel share, each turning one on or off.
void toggleSupersampling(Session& session);
void toggleClipPlaneMode(Session& session);
void toggleSoftShadows(Session& session);
void toggleMoveModelMode(Session& session);
void toggleWireframe(Session& session);
// Flips whether the posing panel is shown (the window's input handling lets go of the
// panel's fields first).
void toggleShownPanel(Session& session);
// Puts the camera's yaw, pitch and distance back to their start values.
void resetView(Session& session);
