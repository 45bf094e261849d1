#include "actions/ImageSetSave.h"

#include <vector>

#include "imagegen/CurrentView.h"
#include "imagegen/RenderFiles.h"
#include "model/Model.h"
#include "os/AtomicFile.h"
#include "platform/Window.h"
#include "state/InteractionState.h"
#include "state/ProgramFiles.h"
#include "state/Session.h"

namespace {

// Renders and writes the set; "" or what went wrong.
std::string writeImageSet(Session& session, Model& model, const std::string& prefix) {
  RenderRequest request;
  request.modelPath = session.files.archivePath;
  request.camera.yaw = session.interaction.cameraYaw;
  request.camera.pitch = session.interaction.cameraPitch;
  request.camera.distance = session.interaction.cameraDistance;
  request.camera.fieldOfView = session.interaction.fieldOfView;
  request.width = session.viewportWidth;
  request.height = session.viewportHeight;
  request.prefix = prefix;
  RenderResult result;
  renderCurrentView(session.models, session.sceneGl, session.interaction, request,
                    {restFacePoints(model, session.archiveBytes)}, result);
  std::vector<OutputFile> files;
  std::string error;
  if (!encodeRenderFiles(result, files, error) || !os::writeFilesWhole(files, error)) return error;
  return "";
}

}  // namespace

std::string imageSetPrefix(Session& session) { return poseFileSibling(session.files, ""); }

void saveImageSet(Session& session) {
  Model* model = session.interaction.currentModel;
  if (model == nullptr || session.viewportWidth <= 0 || session.viewportHeight <= 0) return;
  const std::string prefix = imageSetPrefix(session);
  const std::string error = writeImageSet(session, *model, prefix);
  if (!error.empty()) {
    platform::showMessageBox(session.window, "Error", "Could not write the image set: " + error,
                             platform::BoxButtons::Ok);
    return;
  }
  if (session.window != nullptr)
    platform::setTitle(*session.window, "Wrote the image set " + baseName(prefix) + "-*.png");
}
