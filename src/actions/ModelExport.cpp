#include "actions/ModelExport.h"

#include "actions/Motion.h"
#include "motion/MotionExport.h"
#include "state/InteractionState.h"
#include "state/ShellState.h"
#include "state/ProgramFiles.h"
#include "gltf/GltfExport.h"
#include "model/Model.h"
#include "os/FileSystem.h"
#include "platform/Window.h"

std::string poseFileSibling(const Model& model, const std::string& extension) {
  const std::string pose = poseFilePath(model);
  const std::string suffix = ".txt";
  const bool replaced = pose.size() > suffix.size() && pose.compare(pose.size() - suffix.size(), suffix.size(), suffix) == 0;
  return (replaced ? pose.substr(0, pose.size() - suffix.size()) : pose) + extension;
}

std::string exportFilePath(const Model& model) { return poseFileSibling(model, ".glb"); }

namespace {

// Writes the current model as posed to path, with its keys as an animation when it has any; false, with error saying why, when it cannot. The
// file the character was opened from is never replaced: it may be the only copy of the model.
bool exportCurrentModelTo(const std::string& path, std::string& error) {
  if (os::sameFile(path, programFiles.archivePath)) {
    error = path + ": it is the file the character was opened from; name another pose file with --pose";
    return false;
  }
  const PoseKeys& keys = currentKeys();
  if (keys.times.empty()) return exportGltfFile(*interaction.currentModel, archiveBytes, path, defaultExportScale, error);
  const GltfAnimation animation = gltfAnimationOf(keys);
  return exportGltfFile(*interaction.currentModel, archiveBytes, path, defaultExportScale, error, &animation);
}

}  // namespace

void exportCurrentModel() {
  if (interaction.currentModel == nullptr) return;
  const std::string path = exportFilePath(*interaction.currentModel);
  std::string error;
  if (!exportCurrentModelTo(path, error)) {
    platform::showMessageBox(mainWindow, "Error", "Could not export " + error, platform::BoxButtons::Ok);
    return;
  }
  if (mainWindow != nullptr) platform::setTitle(*mainWindow, "Exported " + baseName(path));
}
