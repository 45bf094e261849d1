#include "actions/ImageSetSave.h"

#include <vector>

#include "imagegen/CurrentView.h"
#include "imagegen/RenderFiles.h"
#include "model/Model.h"
#include "os/AtomicFile.h"
#include "platform/Window.h"
#include "state/InteractionState.h"
#include "state/ProgramFiles.h"
#include "state/ShellState.h"

namespace {

// Renders and writes the set; "" or what went wrong.
std::string writeImageSet(Model& model, const std::string& prefix) {
  RenderRequest request;
  request.modelPath = programFiles.archivePath;
  request.camera.yaw = interaction.cameraYaw;
  request.camera.pitch = interaction.cameraPitch;
  request.camera.distance = interaction.cameraDistance;
  request.camera.fieldOfView = interaction.fieldOfView;
  request.width = viewportWidth;
  request.height = viewportHeight;
  request.prefix = prefix;
  RenderResult result;
  renderCurrentView(request, restFacePoints(model, archiveBytes), result);
  std::vector<OutputFile> files;
  std::string error;
  if (!encodeRenderFiles(result, files, error) || !os::writeFilesWhole(files, error)) return error;
  return "";
}

}  // namespace

std::string imageSetPrefix() { return poseFileSibling(""); }

void saveImageSet() {
  Model* model = interaction.currentModel;
  if (model == nullptr || viewportWidth <= 0 || viewportHeight <= 0) return;
  const std::string prefix = imageSetPrefix();
  const std::string error = writeImageSet(*model, prefix);
  if (!error.empty()) {
    platform::showMessageBox(mainWindow, "Error", "Could not write the image set: " + error, platform::BoxButtons::Ok);
    return;
  }
  if (mainWindow != nullptr) platform::setTitle(*mainWindow, "Wrote the image set " + baseName(prefix) + "-*.png");
}
