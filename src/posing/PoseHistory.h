#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector3.h"

struct Model;

// The number of undo steps each model's history holds; a step beyond it drops the oldest.
inline constexpr int poseHistoryCapacity = 1024;
// The room for one step's label, with its terminating zero; a longer label is cut.
inline constexpr size_t poseLabelCapacity = 96;

// The undo and redo steps of one model's pose (every bone's orientation and the model
// position). Each step keeps the pose before and after it; all storage is made with the history, so beginning or ending an edit, undoing and
// redoing never allocate.
struct PoseHistory {
  Model* model = nullptr;
  int boneCount = 0;
  // Pose slots: 2s before and 2s + 1 after the step in ring slot s; the last slot holds the
  // start of the open edit.
  std::vector<Quaternion> orientations;  // boneCount per pose slot
  std::vector<Vector3> positions;        // one per pose slot
  std::vector<std::array<char, poseLabelCapacity>> labels;  // one per step slot
  int oldest = 0;  // ring slot of the oldest step held
  int steps = 0;   // steps held
  int done = 0;    // of those, how many are done; the others are redo steps
  bool editOpen = false;
};

// Forgets every history and makes an empty one for each model in `models` (call whenever
// the models are built or replaced).
void resetPoseHistories();
// The history of model, made empty on first use (which allocates its storage once).
PoseHistory& poseHistory(Model& model);

// Takes the model's pose as the start of an edit, replacing the start of any edit still open.
void beginPoseEdit(Model& model);
// Ends the open edit: when any orientation or the position differs bit for bit from the
// start, pushes one undo step with that label, dropping the redo steps and, when full,
// the oldest step; returns whether a step was pushed. Without an open edit does nothing.
bool endPoseEdit(Model& model, const char* label);
// Whether an edit of the model is open.
bool poseEditOpen(Model& model);

// Puts the model's pose back as it was before the last done step; returns that step's
// label, or null when there is nothing to undo (the pose is then untouched).
const char* undoPoseStep(Model& model);
// Puts the model's pose as it was after the first undone step; returns that step's label,
// or null when there is nothing to redo.
const char* redoPoseStep(Model& model);
// The steps that undo can take back for the model.
int undoStepCount(const Model& model);
// The steps that redo can take again for the model.
int redoStepCount(const Model& model);
