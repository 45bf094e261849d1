#pragma once

#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "model/SafeFileRead.h"
#include "motion/PoseKeys.h"

// Pose keys of the scene's models over time: the keys, the current time and playback, the
// key changes as undo steps, the motion file dialogs and applying a pose file partly,
// mirrored or blended. With no keys set none of it changes a pose.

// One frame of the time the Left and Right keys step and the replay's idle turns play.
inline constexpr double motionFrameSeconds = 1.0 / 30.0;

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
};

// The program's motion.
extern MotionState motion;

// Forgets every motion and makes an empty one for each model of `models`, their rest
// orientations taken as they are now; time 0, not playing (call whenever the models are built).
void resetMotion();
// The current model's keys (none when there is no model).
const PoseKeys& currentKeys();

// k: a key at the current time from the current pose, replacing one there; one undo step.
void setKeyAtCurrentTime();
// Delete: removes the key at the current time (one undo step) or says there is none.
void removeKeyAtCurrentTime();
// Left/Right: the time one frame (1/30 s) back or on, never below 0.
void stepMotionTime(int frames);
// Ctrl+Left/Ctrl+Right: the time of the key before (direction -1) or after (1) the current time.
void jumpToNeighbourKey(int direction);
// Ctrl+Space: plays (looping from the first key to the last) or pauses.
void togglePlaying();
// The time set to seconds (below 0 taken as 0); with keys the current model takes their pose at it.
void setMotionTime(double seconds);
// While playing, moves the time on by seconds, back to the first key's time past the last.
void advancePlayback(double seconds);

// Ctrl+S: asks "Save motion to <motion file>?" and writes the keys as BVH (the motion file is
// the pose file's name with .bvh; see poseFileSibling), replacing the file only once it is
// written whole; a failure says why in an "Error" box.
void saveMotion();
// Ctrl+O: asks "Load motion from <motion file>?" and replaces the keys with the file's, as
// one undo step; a missing file changes nothing, a refused one says why in an "Error" box.
void loadMotion();
// Replaces the current model's keys with the BVH file's (retargeted as needed; --map of the
// command line applies) as one undo step and shows the pose at the current time. Unless
// Read, nothing changed and error says why.
FileReadResult loadMotionFile(const std::string& path, std::string& error);

// Undo/redo of the current model's latest key change when it is newer than its latest pose
// step; false (nothing done) otherwise.
bool undoKeyChange();
bool redoKeyChange();

// Applies the pose file at path to the current model as one undo step "pose apply": to the
// selected bone and its descendants only when subtree, mirrored across x = 0 when mirror,
// each bone blend (0 to 1) of the way from its orientation to the file's by slerp. A file
// that cannot be read changes nothing and says why in an "Error" box.
void applyPoseFileEdit(const std::string& path, bool subtree, bool mirror, double blend);
