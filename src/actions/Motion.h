#pragma once

#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "motion/PoseKeys.h"

// Each model's pose keys over time, the time they are shown at and whether it plays. With no
// keys set none of the motion changes a pose.

// One key change that undo takes back: the keys before and after it, and how many pose
// steps the model's history held when it was made (or undone), which orders it among them.
struct KeyStep {
  std::string label;
  PoseKeys before;
  PoseKeys after;
  int poseUndoSteps = 0;
  int poseRedoSteps = 0;
};

// One model's motion.
struct ModelMotion {
  PoseKeys keys;
  std::vector<Quaternion> rest;  // the bones' orientations as built, for retargeting
  std::vector<KeyStep> undo;
  std::vector<KeyStep> redo;
};

struct MotionState {
  std::vector<ModelMotion> perModel;  // one per model of `models`, in the same order
  double time = 0.0;                  // seconds, never below 0
  bool playing = false;
  double framesPerSecond = 30.0;  // the frames the Left and Right keys step by
  bool loop = true;               // playing goes on from the first key after the last; else stops there
};

// The program's motion.
extern MotionState motion;

// Forgets every motion and makes an empty one for each model of `models`, their rest
// orientations taken as they are now; time 0, not playing (call whenever the models are built).
void resetMotion();
// The current model's keys (none when there is no model).
const PoseKeys& currentKeys();

// The current model's motion, or null when there is no current model.
ModelMotion* currentMotion();
// The current model takes its keys' pose at the current time; without keys nothing changes.
void showPoseAtTime();
