#pragma once

#include <array>
#include <cstddef>
#include <memory>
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
  std::vector<Quaternion> orientations;                     // boneCount per pose slot
  std::vector<Vector3> positions;                           // one per pose slot
  std::vector<std::array<char, poseLabelCapacity>> labels;  // one per step slot
  int oldest = 0;                                           // ring slot of the oldest step held
  int steps = 0;                                            // steps held
  int done = 0;                                             // of those, how many are done; the others are redo steps
  bool editOpen = false;
};

// Every model's undo history, held by pointer so that a history stays where it is while
// others are made.
using PoseHistories = std::vector<std::unique_ptr<PoseHistory>>;
