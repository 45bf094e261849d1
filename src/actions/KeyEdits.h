#pragma once

#include "actions/Motion.h"
#include "motion/KeyChange.h"

struct Session;

// k: a key at the current time from the current pose, replacing one there; one undo step.
void setKeyAtCurrentTime(Session& session);
// Delete: removes the key at the current time (one undo step) or says there is none.
void removeKeyAtCurrentTime(Session& session);
// Changes the motion's keys (the current model's) as one undo step, which keeps only what the
// change holds, and shows the pose at the current time.
void changeKeys(Session& session, ModelMotion& current, KeyChange change, const char* label);
// Undo/redo of the current model's latest key change when it is newer than its latest pose
// step; false (nothing done) otherwise.
bool undoKeyChange(Session& session);
bool redoKeyChange(Session& session);
