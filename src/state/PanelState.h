#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "math/EulerAngles.h"

struct Bone;

// One pose file of the library, read only when its thumbnail is due or it is clicked.
struct LibraryPose {
  std::string path;
  uint32_t thumbnail = 0;  // GL texture; 0 until rendered, and for an unusable file
  bool read = false;       // read for its thumbnail
  bool unusable = false;   // it cannot be read, or no line of it poses a bone of the model
};

// The pose library's list: the pose files found, their thumbnails, the page shown and how a
// click applies one.
struct PoseLibraryList {
  bool subtree = false;
  bool mirror = false;
  float blendPercent = 100.0f;
  std::vector<LibraryPose> poses;
  int page = 0;  // the page of poses shown, from 0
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
  float handBlendPercent = 100.0f;  // the Hands section's blend of a shape
  std::string poseFileName;         // the pose section's file name field
  std::string referenceFileName;    // the reference section's file name field
  std::string characterFileName;    // the characters section's model file name field
  std::string keypointsFileName;    // the keypoints section's file name field
  int keypointsPerson = 0;          // and its person, from 0
  AngleEdit angleEdit;
  // The bone tree scrolls to the selection once after it changes.
  const Bone* shownSelection = nullptr;
  bool scrollPending = false;
  std::chrono::steady_clock::time_point lastFrameTime;  // for the panel's frame time
  bool pressTaken[2] = {false, false};                  // a left or right press the panel took, until its release
};
