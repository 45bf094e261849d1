#pragma once

#include <vector>

#include "state/PoseHistories.h"

struct Model;

// Each function takes the histories of all models and works on the one of its model.

// Forgets every history and makes an empty one for each of the models (call whenever
// the models are built or replaced).
void resetPoseHistories(PoseHistories& histories, std::vector<Model>& models);
// The history of model, made empty on first use (which allocates its storage once).
PoseHistory& poseHistory(PoseHistories& histories, Model& model);

// Takes the model's pose as the start of an edit, replacing the start of any edit still open.
void beginPoseEdit(PoseHistories& histories, Model& model);
// Ends the open edit: when any orientation or the position differs bit for bit from the
// start, pushes one undo step with that label, dropping the redo steps and, when full,
// the oldest step; returns whether a step was pushed. Without an open edit does nothing.
bool endPoseEdit(PoseHistories& histories, Model& model, const char* label);
// Whether an edit of the model is open.
bool poseEditOpen(PoseHistories& histories, Model& model);

// Puts the model's pose back as it was before the last done step; returns that step's
// label, or null when there is nothing to undo (the pose is then untouched).
const char* undoPoseStep(PoseHistories& histories, Model& model);
// Puts the model's pose as it was after the first undone step; returns that step's label,
// or null when there is nothing to redo.
const char* redoPoseStep(PoseHistories& histories, Model& model);
// The steps that undo can take back for the model.
int undoStepCount(const PoseHistories& histories, const Model& model);
// The steps that redo can take again for the model.
int redoStepCount(const PoseHistories& histories, const Model& model);
