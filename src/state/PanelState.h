#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "math/EulerAngles.h"

struct Bone;

// The pose library's list: the pose files found, their thumbnails and how a click applies one.
struct PoseLibraryList {
  bool subtree = false;
  bool mirror = false;
  float blendPercent = 100.0f;
  std::vector<std::string> files;
  std::vector<uint32_t> thumbnails;  // one GL texture per file; 0 until rendered
  bool listed = false;
  bool shown = false;  // laid out in the last panel frame
};

// The selected bone's angle fields while one is held: the bone and the values being edited.
struct AngleEdit {
  const Bone* bone = nullptr;
  EulerAngles angles;
  double bend = 0.0;  // degrees, for a hinge under the joint limits
  bool active = false;
};

// What the posing panel holds from one of its frames to the next.
struct PanelState {
  PoseLibraryList library;
  std::string poseFileName;  // the pose section's file name field
  std::string referenceFileName;  // the reference section's file name field
  AngleEdit angleEdit;
  // The bone tree scrolls to the selection once after it changes.
  const Bone* shownSelection = nullptr;
  bool scrollPending = false;
  std::chrono::steady_clock::time_point lastFrameTime;  // for the panel's frame time
  bool pressTaken[2] = {false, false};                  // a left or right press the panel took, until its release
};
