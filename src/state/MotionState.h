#pragma once

#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "motion/KeyChange.h"
#include "motion/PoseKeys.h"

// One key change that undo takes back: what it changed, and how many pose steps the model's
// history held when it was made (or undone), which orders it among them.
struct KeyStep {
  std::string label;
  KeyChange change;  // takes the keys back to before the step when done, forward when undone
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
  std::vector<ModelMotion> perModel;  // one per model of the session's, in the same order
  double time = 0.0;                  // seconds, never below 0
  bool playing = false;
  double framesPerSecond = 30.0;  // the frames the Left and Right keys step by
  bool loop = true;               // playing goes on from the first key after the last; else stops there
};
