#pragma once

struct EulerAngles;
struct Session;

// The window title that tells the user the selected bone was reset.
inline constexpr char boneResetTitle[] = "Bone orientation reset.";

// One step of a left-button bone drag to client position (x, y), by the current drag mode;
// ends with lastMouseX = x and lastMouseY = y.
void dragRotateBone(Session& session, int x, int y);
// Turns the selected bone back to no rotation (the caller says so with boneResetTitle).
void resetBoneOrientation(Session& session);
// Sets the selected bone's orientation to the turn of angles, on the side of the unit
// sphere of quaternions its old orientation was on.
void setSelectedBoneAngles(Session& session, const EulerAngles& angles);
// Sets the chain up from the selected bone, its parent and grandparent, and switches to
// the two-bone IK mode; does nothing when the selected bone has no grandparent.
void startTwoBoneIk(Session& session);
// One drag step of the chain: dyUp pixels of upward motion change the wanted root-to-end
// distance; the status line shows the angle the root and end bones turned by.
void solveTwoBoneIk(Session& session, int dyUp);
