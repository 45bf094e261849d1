/*
 * Keeps a list of pose keys for each model and drives the current model's bones from it, by
 * stepping, playing, key edits and motion files. Key edits and loads go through changeKeys, which
 * records an undo step; time changes go through setMotionTime; both end in showPoseAtTime, which
 * writes the pose into the model. resetMotion has to run once the models exist and before they are
 * posed, because it sizes the per-model list and takes the rest orientations. applyPoseFileEdit
 * stands apart: it edits the pose, not the keys, and uses the pose history.
 */
#include "actions/Motion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "actions/ModelExport.h"
#include "actions/PoseEdits.h"
#include "gltf/JointMapping.h"
#include "model/Model.h"
#include "model/PoseFile.h"
#include "motion/BvhWrite.h"
#include "motion/MotionImport.h"
#include "motion/Slerp.h"
#include "os/AtomicFile.h"
#include "platform/Window.h"
#include "posing/PoseHistory.h"
#include "posing/PoseMirror.h"
#include "posing/UnitQuaternion.h"
#include "state/InteractionState.h"
#include "state/ProgramFiles.h"
#include "state/ShellState.h"

// One time and one playing flag serve all models; keys, rest orientations and undo lists are kept
// per model.
MotionState motion;

namespace {

// The most key changes each model's undo holds; a long capture's keys are large.
constexpr size_t keyStepCapacity = 64;
const PoseKeys noKeys;

void showTitle(const std::string& text) {
  if (mainWindow != nullptr) platform::setTitle(*mainWindow, text);
}

std::string seconds(double time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", time);
  return text;
}

bool confirmed(const std::string& question) {
  return platform::showMessageBox(mainWindow, "GLIlvan", question, platform::BoxButtons::OkCancel) ==
         platform::BoxAnswer::Ok;
}

void showError(const std::string& text) { platform::showMessageBox(mainWindow, "Error", text, platform::BoxButtons::Ok); }

// Null means there is no current model or no entry for it. The pointer leads into motion.perModel,
// so it must not be kept across resetMotion.
ModelMotion* currentMotion() {
  const int index = interaction.currentModelIndex;
  if (interaction.currentModel == nullptr || index < 0 || static_cast<size_t>(index) >= motion.perModel.size()) {
    return nullptr;
  }
  return &motion.perModel[static_cast<size_t>(index)];
}

// The current model takes its keys' pose at the current time; without keys nothing changes.
void showPoseAtTime() {
  const ModelMotion* current = currentMotion();
  // Keys made for another bone count are skipped, since their poses would not fit this model's
  // bones.
  if (current == nullptr || current->keys.times.empty() || current->keys.boneCount != interaction.currentModel->boneCount()) {
    return;
  }
  Model& model = *interaction.currentModel;
  std::vector<Quaternion> pose(model.bones.size());
  evaluatePose(current->keys, motion.time, pose, model.position);
  for (size_t b = 0; b < pose.size(); ++b) model.bones[b].orientation = pose[b];
}

// Replaces the current model's keys as one undo step.
void changeKeys(ModelMotion& current, PoseKeys keys, const char* label) {
  KeyStep step{label, std::move(current.keys), std::move(keys), undoStepCount(*interaction.currentModel), 0};
  // The step now owns the old keys and the new ones, so the copy back has to come before the step
  // is moved onto the list. It also holds the pose undo count, by which undoKeyChange tells
  // whether the pose history has moved since.
  current.keys = step.after;
  current.undo.push_back(std::move(step));
  // The 65th step drops the oldest.
  if (current.undo.size() > keyStepCapacity) current.undo.erase(current.undo.begin());
  current.redo.clear();
  showPoseAtTime();
}

std::string motionFilePath() { return poseFileSibling(".bvh"); }

}  // namespace

void resetMotion() {
  motion = MotionState{};
  for (const Model& model : models) {
    ModelMotion& added = motion.perModel.emplace_back();
    for (const Bone& bone : model.bones) added.rest.push_back(bone.orientation);
  }
}

const PoseKeys& currentKeys() {
  const ModelMotion* current = currentMotion();
  return current == nullptr ? noKeys : current->keys;
}

void setKeyAtCurrentTime() {
  ModelMotion* current = currentMotion();
  if (current == nullptr) return;
  std::vector<Quaternion> pose;
  for (const Bone& bone : interaction.currentModel->bones) pose.push_back(unitOrIdentity(bone.orientation));
  PoseKeys keys = current->keys;
  // Poses of different sizes cannot share a list, so keys with another bone count are dropped;
  // undo brings them back.
  if (!keys.times.empty() && keys.boneCount != static_cast<int>(pose.size())) keys = PoseKeys{};
  setKey(keys, motion.time, pose, interaction.currentModel->position);
  changeKeys(*current, std::move(keys), "key set");
  showTitle("Key set at " + seconds(motion.time) + ".");
}

void removeKeyAtCurrentTime() {
  ModelMotion* current = currentMotion();
  if (current == nullptr) return;
  PoseKeys keys = current->keys;
  if (!removeKey(keys, motion.time)) {
    showTitle("No key at " + seconds(motion.time) + ".");
    return;
  }
  changeKeys(*current, std::move(keys), "key removal");
  showTitle("Key removed at " + seconds(motion.time) + ".");
}

void setMotionTime(double time) {
  // NaN and infinity become 0, as does a step back from 0.
  motion.time = std::isfinite(time) ? std::max(0.0, time) : 0.0;
  showPoseAtTime();
}

void stepMotionTime(int frames) {
  // Whole frames from 0, so stepping lands on the times a 30 frames a second motion has.
  const double frame = std::round(motion.time / motionFrameSeconds) + frames;
  // From 0.04 s, one step on gives round(1.2) + 1 = 2 frames, about 0.067 s.
  setMotionTime(frame * motionFrameSeconds);
  showTitle("Time " + seconds(motion.time));
}

void jumpToNeighbourKey(int direction) {
  const PoseKeys& keys = currentKeys();
  const std::optional<double> next = direction < 0 ? previousKeyTime(keys, motion.time) : nextKeyTime(keys, motion.time);
  if (!next) {
    showTitle(direction < 0 ? "No key before " + seconds(motion.time) + "." : "No key after " + seconds(motion.time) + ".");
    return;
  }
  setMotionTime(*next);
  showTitle("Key at " + seconds(motion.time));
}

void togglePlaying() {
  motion.playing = !motion.playing;
  showTitle(motion.playing ? "Playing." : "Paused at " + seconds(motion.time) + ".");
}

void advancePlayback(double elapsed) {
  const PoseKeys& keys = currentKeys();
  if (!motion.playing || keys.times.empty()) return;
  const double first = keys.times.front();
  const double length = keys.times.back() - first;
  double time = motion.time + elapsed;
  // With keys from 1 s to 3 s, a time of 3.2 becomes 1 + fmod(2.2, 2) = 1.2, and one before the
  // first key becomes 1. A single key has length 0, for which fmod gives NaN, so its own time is
  // used.
  if (time > keys.times.back() || time < first) time = length > 0.0 ? first + std::fmod(std::max(0.0, time - first), length) : first;
  setMotionTime(time);
}

void saveMotion() {
  if (interaction.currentModel == nullptr) return;
  const std::string path = motionFilePath();
  if (!confirmed("Save motion to " + baseName(path) + "?")) return;
  std::string reason;
  if (!os::writeFileWhole(path, bvhText(*interaction.currentModel, currentKeys()), os::ExistingFile::Replace, reason)) {
    showError("Could not save " + path + ": " + reason);
  }
}

FileReadResult loadMotionFile(const std::string& path, std::string& error) {
  ModelMotion* current = currentMotion();
  if (current == nullptr) {
    error = "there is no character to put the motion on";
    return FileReadResult::Refused;
  }
  std::vector<MapLine> map;
  if (!programFiles.mapPath.empty() && !readJointMap(programFiles.mapPath, map, error)) return FileReadResult::Refused;
  PoseKeys keys;
  // The motion is read against the rest orientations noted by resetMotion, not the pose shown now.
  // Any result but Read goes back to the caller with the keys untouched.
  const FileReadResult result = readMotionFile(path, *interaction.currentModel, current->rest, map, keys, error);
  if (result == FileReadResult::Read) changeKeys(*current, std::move(keys), "motion load");
  return result;
}

void loadMotion() {
  if (interaction.currentModel == nullptr) return;
  const std::string path = motionFilePath();
  if (!confirmed("Load motion from " + baseName(path) + "?")) return;
  std::string error;
  // Like a pose, a motion not saved yet needs no message.
  if (loadMotionFile(path, error) == FileReadResult::Refused) showError("Could not load " + error);
}

bool undoKeyChange() {
  ModelMotion* current = currentMotion();
  if (current == nullptr || current->undo.empty()) return false;
  Model& model = *interaction.currentModel;
  KeyStep& step = current->undo.back();
  // A key change made at 3 pose undo steps is refused at 4: the later pose edit has to be undone
  // first.
  if (step.poseUndoSteps != undoStepCount(model)) return false;
  current->keys = step.before;
  // redoKeyChange compares both pose counts with these, so they are stored before the step is
  // moved.
  step.poseUndoSteps = undoStepCount(model);
  step.poseRedoSteps = redoStepCount(model);
  showTitle("Undo: " + step.label);
  current->redo.push_back(std::move(step));
  current->undo.pop_back();
  showPoseAtTime();
  return true;
}

bool redoKeyChange() {
  ModelMotion* current = currentMotion();
  if (current == nullptr || current->redo.empty()) return false;
  Model& model = *interaction.currentModel;
  KeyStep& step = current->redo.back();
  // A pose edit since the undo that changes either count blocks the redo. poseUndoSteps needs no
  // refresh afterwards, as it was just found equal.
  if (step.poseUndoSteps != undoStepCount(model) || step.poseRedoSteps != redoStepCount(model)) return false;
  current->keys = step.after;
  showTitle("Redo: " + step.label);
  current->undo.push_back(std::move(step));
  current->redo.pop_back();
  showPoseAtTime();
  return true;
}

void applyPoseFileEdit(const std::string& path, bool subtree, bool mirror, double blend) {
  Model* model = interaction.currentModel;
  if (model == nullptr) return;
  std::vector<Quaternion> before;
  for (const Bone& bone : model->bones) before.push_back(bone.orientation);
  // The bones the apply reaches: all, or the selected one and those below it.
  std::vector<bool> reached(model->bones.size(), !subtree);
  if (subtree && interaction.selectedBone != nullptr) {
    for (size_t b = 0; b < model->bones.size(); ++b) {
      // Climbs from each bone through its parents until it meets the selected one. With subtree
      // set and no bone selected nothing is reached, and every orientation ends as it began.
      for (const Bone* at = &model->bones[b]; at != nullptr && !reached[b]; at = at->parent) reached[b] = at == interaction.selectedBone;
    }
  }
  std::string error;
  editCurrentPose("pose apply", [&] {
    if (readPoseFile(*model, path, error) != FileReadResult::Read) return;
    // Mirrors before the blend, so a reached bone blends toward the mirrored pose even when its
    // partner is not reached.
    if (mirror) mirrorWholePose(*model);
    for (size_t b = 0; b < model->bones.size(); ++b) {
      Quaternion& q = model->bones[b].orientation;
      // A blend of 0.25 goes a quarter of the way from the old orientation to the new. Bones not
      // reached get their old value back, undoing what the read or the mirror did to them.
      q = reached[b] ? slerpShortest(unitOrIdentity(before[b]), unitOrIdentity(q), std::clamp(blend, 0.0, 1.0)) : before[b];
    }
  });
  if (!error.empty()) showError("Could not apply " + error);
}
