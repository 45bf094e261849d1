#pragma once

#include "state/InteractionState.h"

struct Session;

// The selection commands that the keys and the panel share.

// a modulo n brought into 0 .. n - 1; n must be at least 1.
int wrapIndex(int a, int n);
// Selects the current model's bone index modulo the bone count; leaves two-bone IK for heading.
void selectBone(Session& session, int index);
// Selects model index modulo the model count, with its root bone and heading; while orbiting,
// another model than the one before takes the orbit centre on its own box.
void selectModel(Session& session, int index);
// Next rotation mode: heading, pitch, roll, screen-aligned, heading; from two-bone IK pitch.
void cycleDragMode(Session& session);
// One of the four rotation modes, or two-bone IK set up as 'i' does (needs a grandparent).
void chooseDragMode(Session& session, DragMode mode);
