// The scene image renders draw: the program's start-up on the offscreen window, and each
// render's model in its rest pose with its own pose file applied.

#include "app/ImageScene.h"

#include <vector>

#include "app/MainLoop.h"
#include "app/ModelFileRead.h"
#include "app/WindowProc.h"
#include "state/InteractionState.h"
#include "state/Session.h"
#include "state/ProgramFiles.h"
#include "math/Quaternion.h"
#include "model/Model.h"
#include "platform/Window.h"

namespace {

// Nobody is there to answer a box: the message has gone to stderr already.
platform::BoxAnswer answerNothing(const std::string&, const std::string&, platform::BoxButtons) {
  return platform::BoxAnswer::Ok;
}

void rememberRestPose(Session& session) {
  const Model& model = session.models.front();
  session.imageModel.restOrientations.clear();
  for (const Bone& bone : model.bones) session.imageModel.restOrientations.push_back(bone.orientation);
  session.imageModel.startPosition = model.position;
}

}  // namespace

bool startImageScene(Session& session, const std::string& programName, const std::string& modelPath, int width,
                     int height) {
  platform::setBoxResponder(answerNothing);
  session.files.archivePath = modelPath;
  session.files.printImportReport = false;
  if (!startApplication(session, platform::WindowKind::Offscreen, programName, width, height)) return false;
  session.imageModel.path = modelPath;
  rememberRestPose(session);
  return true;
}

bool useImageModel(Session& session, const std::string& path, std::string& error) {
  if (path != session.imageModel.path) {
    session.imageModel.path.clear();
    if (!readModelFile(session, path, "", false, error) ||
        !initScene(session, session.viewportWidth, session.viewportHeight, error)) {
      error = path + ": " + error;
      return false;
    }
    session.imageModel.path = path;
    rememberRestPose(session);
  }
  Model& model = session.models.front();
  for (size_t i = 0; i < model.bones.size() && i < session.imageModel.restOrientations.size(); ++i) {
    model.bones[i].orientation = session.imageModel.restOrientations[i];
  }
  model.position = session.imageModel.startPosition;
  session.interaction.currentModel = &model;
  session.interaction.selectedBone = &model.bone(0);
  return true;
}

void endImageScene(Session& session) { shutDownApplication(session); }
