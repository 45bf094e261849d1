#pragma once

#include "state/InteractionState.h"

// The selection commands that the keys and the panel share.

// a modulo n brought into 0 .. n - 1; n must be at least 1.
int wrapIndex(int a, int n);
// Selects the current model's bone index modulo the bone count; leaves two-bone IK for heading.
void selectBone(int index);
// Selects model index modulo the model count, with its root bone and heading.
void selectModel(int index);
// Next rotation mode: heading, pitch, roll, screen-aligned, heading; from two-bone IK pitch.
void cycleDragMode();
// One of the four rotation modes, or two-bone IK set up as 'i' does (needs a grandparent).
void chooseDragMode(DragMode mode);
