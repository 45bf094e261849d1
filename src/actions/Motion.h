#pragma once

#include "motion/PoseKeys.h"
#include "state/MotionState.h"

struct Model;
struct Session;

// Each model's pose keys over time, the time they are shown at and whether it plays. With no
// keys set none of the motion changes a pose.

// Forgets every motion and makes an empty one for each of the session's models, their rest
// orientations taken as they are now; time 0, not playing (call whenever the models are built).
void resetMotion(Session& session);
// Makes the empty motion of a model just added after the others, its rest orientations taken
// as they are now; the other models' motions and the time stay.
void addModelMotion(Session& session, const Model& model);
// The current model's keys (none when there is no model).
const PoseKeys& currentKeys(Session& session);

// The current model's motion, or null when there is no current model.
ModelMotion* currentMotion(Session& session);
// The current model takes its keys' pose at the current time, and while orbiting the orbit
// centre follows its position (see followModelPlacement); without keys nothing changes.
void showPoseAtTime(Session& session);
