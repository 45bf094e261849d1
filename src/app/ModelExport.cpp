/*
 * Writes the current model to a .glb file named after its pose file, taking the archive bytes
 * along with the model, then reports failure in a box or success in the window title.
 */
#include "app/ModelExport.h"

#include "app/state/InteractionState.h"
#include "app/state/ProgramFiles.h"
#include "gltf/GltfExport.h"
#include "model/Model.h"
#include "platform/Window.h"

std::string exportFilePath(const Model& model) {
  const std::string pose = poseFilePath(model);
  const std::string suffix = ".txt";
  // The strict size test keeps the start offset from wrapping below zero: "a.txt" becomes "a.glb",
  // while a bare ".txt" becomes ".txt.glb".
  const bool replaced = pose.size() > suffix.size() && pose.compare(pose.size() - suffix.size(), suffix.size(), suffix) == 0;
  return (replaced ? pose.substr(0, pose.size() - suffix.size()) : pose) + ".glb";
}

void exportCurrentModel() {
  if (interaction.currentModel == nullptr) return;
  const std::string path = exportFilePath(*interaction.currentModel);
  std::string error;
  if (!exportGltfFile(*interaction.currentModel, archiveBytes, path, defaultExportScale, error)) {
    platform::showMessageBox(mainWindow, "Error", "Could not export " + error, platform::BoxButtons::Ok);
    return;
  }
  if (mainWindow != nullptr) platform::setTitle(*mainWindow, "Exported " + baseName(path));
}
