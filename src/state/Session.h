#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "model/Model.h"
#include "state/DragEdit.h"
#include "state/FootPins.h"
#include "state/FrameTimes.h"
#include "state/IkChain.h"
#include "state/ModelGl.h"
#include "state/InteractionState.h"
#include "state/MotionState.h"
#include "state/PanelState.h"
#include "state/PoseHistories.h"
#include "state/ProgramFiles.h"
#include "state/ReferenceImage.h"
#include "state/StartModel.h"

namespace platform {
struct Window;
}

// The model the image renders loaded, and its pose as loaded, to start every render from.
struct LoadedImageModel {
  std::string path;  // empty: none loaded, the next render opens its model
  std::vector<Quaternion> restOrientations;
  Vector3 startPosition;
};

// The models an image render of several characters loaded together, each as loaded.
struct LoadedImageCast {
  std::vector<std::string> paths;  // the models' files in the scene's order; empty: none loaded
  std::vector<LoadedImageModel> models;
  std::vector<std::vector<uint8_t>> archives;  // each model's archive bytes, index for index
};

// A character added to the scene beside the start-up one: the file it was opened from, the
// archive it was built from (read from the file, or built from an imported glTF model) and
// where it was placed, which its rest pose puts it back to.
struct AddedCharacter {
  std::string path;
  std::vector<uint8_t> archiveBytes;
  Vector3 startPosition;
};

// Everything one run of a program holds between its steps: what the user has selected and how
// the scene is shown, the models and what they were built from, their motion, undo histories
// and the open drag, what the posing panel holds, the files named on the command line, the
// window and its size. Each program's main owns one and hands it down to what needs it; a
// fresh Session is the state of a fresh start.
struct Session {
  InteractionState interaction;
  IkChain ikChain;
  // The scene's models: built by the scene build at window creation, posed by the actions and
  // the drags, drawn by the frame.
  std::vector<Model> models;
  // The models' GL names on the window's context, index for index: filled by the scene build
  // and emptied with its context current. It may hold fewer than there are models.
  std::vector<ModelGl> sceneGl;
  // The archive's bytes: written once by start-up (read from the file, or built from an
  // imported glTF model), read by the scene build.
  std::vector<uint8_t> archiveBytes;
  StartModel startModel;
  // The characters added after the start-up one, in the scene's order (model 1 first): made
  // with their models, dropped when the scene is built anew.
  std::vector<AddedCharacter> addedCharacters;
  MotionState motion;
  PoseHistories poseHistories;
  DragEdit dragEdit;
  FootPins dragPins;  // the feet as the drag began
  LoadedImageModel imageModel;
  LoadedImageCast imageCast;
  PanelState panel;
  ReferenceImage reference;  // drawn behind the scene when loaded and shown
  ProgramFiles files;
  FrameTimes frameTimes;
  // The one window: set by start-up once it exists (null in tools and in tests without a
  // window), used for titles, message boxes, mouse capture and presenting frames.
  platform::Window* window = nullptr;
  // The client area's size in pixels: written by the scene set-up and every size message,
  // read by the frame's projections and read-backs.
  int viewportWidth = 0;
  int viewportHeight = 0;
  // The window has been destroyed: the main loop and the replay end before another frame.
  bool windowDestroyed = false;
};
