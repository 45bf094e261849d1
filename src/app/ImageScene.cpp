// The scene image renders draw: the program's start-up on the offscreen window, and each
// render's model in its rest pose with its own pose file applied.

#include "app/ImageScene.h"

#include <vector>

#include "actions/ModelFileRead.h"
#include "actions/SceneModels.h"
#include "app/MainLoop.h"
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
  // Ok is returned at once whichever buttons the box offers, so a render never waits for input.
  return platform::BoxAnswer::Ok;
}

// Must run before a pose is applied to the model, since whatever it holds now becomes the rest
// pose. Orientations are stored in the order of model.bones.
void rememberRestPose(const Model& model, LoadedImageModel& loaded) {
  loaded.restOrientations.clear();
  for (const Bone& bone : model.bones) loaded.restOrientations.push_back(bone.orientation);
  loaded.startPosition = model.position;
}

// Resets only bone orientations and the model's position; anything else changed on the model
// stays.
void restoreRestPose(const LoadedImageModel& loaded, Model& model) {
  for (size_t i = 0; i < model.bones.size() && i < loaded.restOrientations.size(); ++i) {
    model.bones[i].orientation = loaded.restOrientations[i];
  }
  model.position = loaded.startPosition;
}

// Stores raw pointers into session.models, so it has to run again after the scene's models are
// replaced. There must be at least one model.
void selectFirstModel(Session& session) {
  Model& model = session.models.front();
  session.interaction.currentModel = &model;
  session.interaction.selectedBone = &model.bone(0);
}

// Builds the scene of the models at paths, in order.
bool loadCast(Session& session, const std::vector<std::string>& paths, std::string& error) {
  // The single model is forgotten first, so a later useImageModel reloads it instead of taking the
  // cast's first model for it.
  session.imageModel.path.clear();
  session.imageCast = LoadedImageCast{};
  clearSceneModels(session);
  // Room for the whole cast up front keeps models already added from moving as the next ones are
  // appended.
  session.models.reserve(paths.size());
  for (const std::string& path : paths) {
    if (!readModelFile(path, "", false, session.archiveBytes, session.startModel, error) ||
        !addSceneModel(session, session.archiveBytes, session.startModel, error)) {
      error = path + ": " + error;
      return false;
    }
    // archiveBytes is reused for the next path, so this model's bytes are kept here, at the same
    // index as its path and rest pose.
    session.imageCast.archives.push_back(session.archiveBytes);
    rememberRestPose(session.models.back(), session.imageCast.models.emplace_back());
  }
  startSceneModels(session);
  // Recorded last: after a failure the list stays empty, and the next request for these paths
  // loads them again.
  session.imageCast.paths = paths;
  return true;
}

}  // namespace

bool startImageScene(Session& session, const std::string& programName, const std::string& modelPath, int width,
                     int height) {
  // Set before start-up so that a box raised while the model loads is answered too.
  platform::setBoxResponder(answerNothing);
  session.files.archivePath = modelPath;
  session.files.printImportReport = false;
  if (!startApplication(session, platform::WindowKind::Offscreen, programName, width, height)) return false;
  session.imageModel.path = modelPath;
  rememberRestPose(session.models.front(), session.imageModel);
  return true;
}

bool useImageModel(Session& session, const std::string& path, std::string& error) {
  if (path != session.imageModel.path) {
    // Cleared before loading, so a failed load cannot leave the old path matching a scene that may
    // have been replaced.
    session.imageModel.path.clear();
    session.imageCast = LoadedImageCast{};
    if (!readModelFile(path, "", false, session.archiveBytes, session.startModel, error) ||
        !initScene(session, session.viewportWidth, session.viewportHeight, error)) {
      error = path + ": " + error;
      return false;
    }
    session.imageModel.path = path;
    rememberRestPose(session.models.front(), session.imageModel);
  }
  // Runs for a reused model as well, which removes the pose left by the previous render.
  restoreRestPose(session.imageModel, session.models.front());
  selectFirstModel(session);
  return true;
}

bool useImageCast(Session& session, const std::vector<std::string>& paths, std::string& error) {
  // The lists are compared in order: after {a, b}, asking for {a, b} reuses the models, while {b,
  // a} loads both again.
  if (paths != session.imageCast.paths && !loadCast(session, paths, error)) return false;
  for (size_t m = 0; m < paths.size(); ++m) restoreRestPose(session.imageCast.models[m], session.models[m]);
  selectFirstModel(session);
  return true;
}

void endImageScene(Session& session) { shutDownApplication(session); }
