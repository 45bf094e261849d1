#pragma once

#include "actions/Motion.h"

struct Session;

// k: a key at the current time from the current pose, replacing one there; one undo step.
void setKeyAtCurrentTime(Session& session);
// Delete: removes the key at the current time (one undo step) or says there is none.
void removeKeyAtCurrentTime(Session& session);
// Replaces the motion's keys (the current model's) as one undo step and shows the pose at the
// current time.
void changeKeys(Session& session, ModelMotion& current, PoseKeys keys, const char* label);
// Undo/redo of the current model's latest key change when it is newer than its latest pose
// step; false (nothing done) otherwise.
bool undoKeyChange(Session& session);
bool redoKeyChange(Session& session);
