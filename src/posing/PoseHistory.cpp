/*
 * Keeps undo and redo for model poses as whole snapshots, bone orientations plus model position,
 * in storage sized once per model. An edit is bracketed by beginPoseEdit, which stores the
 * starting pose, and endPoseEdit, which compares the model with it and pushes a step only on a
 * change. Steps sit in a ring where "done" splits those undo can take back from those redo can
 * take again. Undo writes a step's earlier pose onto the model and redo its later one.
 */
#include "posing/PoseHistory.h"

#include <cstring>
#include <memory>

#include "model/Model.h"

namespace {

// Ring slot s owns pose slots 2s (before the step) and 2s + 1 (after it); the one extra slot at
// the end holds the start of the open edit.
constexpr int poseSlotCount = 2 * poseHistoryCapacity + 1;
constexpr int editStartSlot = poseSlotCount - 1;

// Matching the bone count as well as the address keeps the copy loops within both the stored slots
// and the model's bones; a model whose count changed gets a new, empty history.
PoseHistory* findHistory(const PoseHistories& histories, const Model& model) {
  for (const std::unique_ptr<PoseHistory>& history : histories) {
    if (history->model == &model && history->boneCount == model.boneCount()) return history.get();
  }
  return nullptr;
}

// The history points to the model without owning it, so the model must stay at its address. The
// returned reference survives later additions, since the list holds pointers to the histories.
PoseHistory& makeHistory(PoseHistories& histories, Model& model) {
  auto history = std::make_unique<PoseHistory>();
  history->model = &model;
  history->boneCount = model.boneCount();
  history->orientations.resize(static_cast<size_t>(poseSlotCount) * static_cast<size_t>(history->boneCount));
  history->positions.resize(poseSlotCount);
  history->labels.resize(poseHistoryCapacity);
  histories.push_back(std::move(history));
  return *histories.back();
}

Quaternion* slotOrientations(PoseHistory& history, int slot) {
  return history.orientations.data() + static_cast<size_t>(slot) * static_cast<size_t>(history.boneCount);
}

void storePose(PoseHistory& history, int slot) {
  Quaternion* target = slotOrientations(history, slot);
  for (int i = 0; i < history.boneCount; ++i) target[i] = history.model->bone(i).orientation;
  history.positions[static_cast<size_t>(slot)] = history.model->position;
}

void restorePose(PoseHistory& history, int slot) {
  const Quaternion* source = slotOrientations(history, slot);
  for (int i = 0; i < history.boneCount; ++i) history.model->bone(i).orientation = source[i];
  history.model->position = history.positions[static_cast<size_t>(slot)];
}

// Bit for bit, so that a turn to -0 or a NaN left by a bad edit still counts as it is.
bool poseEquals(PoseHistory& history, int slot) {
  const Quaternion* stored = slotOrientations(history, slot);
  for (int i = 0; i < history.boneCount; ++i) {
    if (std::memcmp(&stored[i], &history.model->bone(i).orientation, sizeof(Quaternion)) != 0) return false;
  }
  return std::memcmp(&history.positions[static_cast<size_t>(slot)], &history.model->position, sizeof(Vector3)) == 0;
}

// The ring slot of the step at position index, counted from the oldest held.
int ringSlot(const PoseHistory& history, int index) { return (history.oldest + index) % poseHistoryCapacity; }

void copyPose(PoseHistory& history, int fromSlot, int toSlot) {
  std::memcpy(slotOrientations(history, toSlot), slotOrientations(history, fromSlot),
              sizeof(Quaternion) * static_cast<size_t>(history.boneCount));
  history.positions[static_cast<size_t>(toSlot)] = history.positions[static_cast<size_t>(fromSlot)];
}

void pushStep(PoseHistory& history, const char* label) {
  history.steps = history.done;  // a new step drops the redo steps
  // When full, the oldest step gives up its place. With a capacity of 4, oldest 0 and 4 steps,
  // oldest becomes 1 and steps 3, so the new step lands in ring slot (1 + 3) % 4 = 0.
  if (history.steps == poseHistoryCapacity) {
    history.oldest = (history.oldest + 1) % poseHistoryCapacity;
    --history.steps;
  }
  const int slot = ringSlot(history, history.steps);
  copyPose(history, editStartSlot, 2 * slot);
  storePose(history, 2 * slot + 1);
  std::array<char, poseLabelCapacity>& text = history.labels[static_cast<size_t>(slot)];
  std::strncpy(text.data(), label, text.size() - 1);
  // strncpy writes no terminator when the label fills the space, so a long label is cut and closed
  // here.
  text.back() = '\0';
  ++history.steps;
  history.done = history.steps;
}

}  // namespace

void resetPoseHistories(PoseHistories& histories, std::vector<Model>& models) {
  histories.clear();
  for (Model& model : models) makeHistory(histories, model);
}

PoseHistory& poseHistory(PoseHistories& histories, Model& model) {
  PoseHistory* history = findHistory(histories, model);
  return history != nullptr ? *history : makeHistory(histories, model);
}

void beginPoseEdit(PoseHistories& histories, Model& model) {
  PoseHistory& history = poseHistory(histories, model);
  storePose(history, editStartSlot);
  history.editOpen = true;
}

bool endPoseEdit(PoseHistories& histories, Model& model, const char* label) {
  PoseHistory& history = poseHistory(histories, model);
  if (!history.editOpen) return false;
  // Closed before the comparison, so an edit that changed nothing ends too.
  history.editOpen = false;
  if (poseEquals(history, editStartSlot)) return false;
  pushStep(history, label);
  return true;
}

bool poseEditOpen(PoseHistories& histories, Model& model) { return poseHistory(histories, model).editOpen; }

const char* undoPoseStep(PoseHistories& histories, Model& model) {
  PoseHistory& history = poseHistory(histories, model);
  if (history.done == 0) return nullptr;
  // Lowered before the slot is taken, as the last done step is at index done - 1; redo takes the
  // slot first and raises it after. With 3 steps done, undo and then redo both use index 2.
  --history.done;
  const int slot = ringSlot(history, history.done);
  restorePose(history, 2 * slot);
  // The text lives in the history: it changes when a later step reuses the slot and is gone after
  // a reset.
  return history.labels[static_cast<size_t>(slot)].data();
}

const char* redoPoseStep(PoseHistories& histories, Model& model) {
  PoseHistory& history = poseHistory(histories, model);
  if (history.done == history.steps) return nullptr;
  const int slot = ringSlot(history, history.done);
  ++history.done;
  restorePose(history, 2 * slot + 1);
  return history.labels[static_cast<size_t>(slot)].data();
}

// Looks up without creating, so asking for a count allocates nothing and a model without a history
// counts 0.
int undoStepCount(const PoseHistories& histories, const Model& model) {
  const PoseHistory* history = findHistory(histories, model);
  return history != nullptr ? history->done : 0;
}

int redoStepCount(const PoseHistories& histories, const Model& model) {
  const PoseHistory* history = findHistory(histories, model);
  return history != nullptr ? history->steps - history->done : 0;
}
