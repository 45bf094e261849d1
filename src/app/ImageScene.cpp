// The scene image renders draw: the program's start-up on the offscreen window, and each
// render's model in its rest pose with its own pose file applied.

#include "app/ImageScene.h"

#include <vector>

#include "app/MainLoop.h"
#include "app/ModelFileRead.h"
#include "app/WindowProc.h"
#include "state/InteractionState.h"
#include "state/ShellState.h"
#include "state/ProgramFiles.h"
#include "math/Quaternion.h"
#include "model/Model.h"
#include "platform/Window.h"

namespace {

// The loaded model's file and its pose as loaded, to start every render from.
std::string loadedPath;
std::vector<Quaternion> restOrientations;
Vector3 startPosition;

// Nobody is there to answer a box: the message has gone to stderr already.
platform::BoxAnswer answerNothing(const std::string&, const std::string&, platform::BoxButtons) {
  return platform::BoxAnswer::Ok;
}

void rememberRestPose() {
  const Model& model = models.front();
  restOrientations.clear();
  for (const Bone& bone : model.bones) restOrientations.push_back(bone.orientation);
  startPosition = model.position;
}

}  // namespace

bool startImageScene(const std::string& programName, const std::string& modelPath, int width, int height) {
  platform::setBoxResponder(answerNothing);
  programFiles.archivePath = modelPath;
  programFiles.printImportReport = false;
  if (!startApplication(platform::WindowKind::Offscreen, programName, width, height)) return false;
  loadedPath = modelPath;
  rememberRestPose();
  return true;
}

bool useImageModel(const std::string& path, std::string& error) {
  if (path != loadedPath) {
    loadedPath.clear();
    if (!readModelFile(path, "", false, error) || !initScene(viewportWidth, viewportHeight, error)) {
      error = path + ": " + error;
      return false;
    }
    loadedPath = path;
    rememberRestPose();
  }
  Model& model = models.front();
  for (size_t i = 0; i < model.bones.size() && i < restOrientations.size(); ++i) {
    model.bones[i].orientation = restOrientations[i];
  }
  model.position = startPosition;
  interaction.currentModel = &model;
  interaction.selectedBone = &model.bone(0);
  return true;
}

void forgetImageModel() {
  loadedPath.clear();
  restOrientations.clear();
  startPosition = Vector3();
}

void endImageScene() { shutDownApplication(); }
