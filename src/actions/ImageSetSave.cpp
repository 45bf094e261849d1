/*
 * Writes the current view as a set of image files beside the pose file. saveImageSet checks that
 * there is something to draw, and writeImageSet collects the scene into a request, renders it,
 * encodes the result in memory and then writes it. Failures come back as text, with an empty
 * string meaning success, and saveImageSet turns that into a box or a title.
 */
#include "actions/ImageSetSave.h"

#include <vector>

#include "actions/SceneModels.h"
#include "imagegen/CurrentView.h"
#include "imagegen/RenderFiles.h"
#include "model/Model.h"
#include "os/AtomicFile.h"
#include "platform/Window.h"
#include "state/InteractionState.h"
#include "state/ProgramFiles.h"
#include "state/Session.h"

namespace {

// Renders and writes the set; "" or what went wrong. With several characters in the scene all
// of them are the set's people, each with its own face points; with one, the current model.
std::string writeImageSet(Session& session, Model& model, const std::string& prefix) {
  RenderRequest request;
  std::vector<FacePoints> faces;
  // With one character request.models stays empty, and the model is named by modelPath below.
  if (session.models.size() > 1) {
    for (size_t m = 0; m < session.models.size(); ++m) {
      Model& placed = session.models[m];
      request.models.push_back(PlacedModel{sceneModelPath(session, m), "", "", 0.0, placed.position, 0.0});
      // Pushed in step with request.models, so the same index means the same person in both lists.
      faces.push_back(restFacePoints(placed, sceneModelArchive(session, m)));
    }
  } else {
    faces.push_back(restFacePoints(model, currentArchive(session)));
  }
  request.modelPath = session.files.archivePath;
  request.camera.yaw = session.interaction.cameraYaw;
  request.camera.pitch = session.interaction.cameraPitch;
  request.camera.distance = session.interaction.cameraDistance;
  request.camera.fieldOfView = session.interaction.fieldOfView;
  request.width = session.viewportWidth;
  request.height = session.viewportHeight;
  request.prefix = prefix;
  RenderResult result;
  // Takes the scene's own models as they stand, so the present pose is what gets drawn.
  renderCurrentView(session.models, session.sceneGl, session.interaction, request, faces, result);
  std::vector<OutputFile> files;
  std::string error;
  // The || stops at the first failure: unless all outputs could be encoded, no file is written.
  // Either call leaves its reason in error.
  if (!encodeRenderFiles(result, files, error) || !os::writeFilesWhole(files, error)) return error;
  return "";
}

}  // namespace

std::string imageSetPrefix(Session& session) { return poseFileSibling(session.files, ""); }

void saveImageSet(Session& session) {
  Model* model = session.interaction.currentModel;
  // A viewport without area would give an image without pixels.
  if (model == nullptr || session.viewportWidth <= 0 || session.viewportHeight <= 0) return;
  const std::string prefix = imageSetPrefix(session);
  const std::string error = writeImageSet(session, *model, prefix);
  if (!error.empty()) {
    platform::showMessageBox(session.window, "Error", "Could not write the image set: " + error,
                             platform::BoxButtons::Ok);
    return;
  }
  // setTitle needs a window to refer to, so a session without one gets no title.
  if (session.window != nullptr)
    platform::setTitle(*session.window, "Wrote the image set " + baseName(prefix) + "-*.png");
}
