#include "actions/ModelExport.h"

#include "actions/Motion.h"
#include "actions/SceneModels.h"
#include "motion/MotionExport.h"
#include "state/InteractionState.h"
#include "state/Session.h"
#include "state/ProgramFiles.h"
#include "gltf/GltfExport.h"
#include "model/Model.h"
#include "os/FileSystem.h"
#include "platform/Window.h"

std::string exportFilePath(Session& session) { return poseFileSibling(session.files, ".glb"); }

namespace {

// Writes the current model as posed to path, with its keys as an animation when it has any; false, with error saying why, when it cannot. The
// file the character was opened from is never replaced: it may be the only copy of the model.
bool exportCurrentModelTo(Session& session, const std::string& path, std::string& error) {
  if (os::sameFile(path, session.files.archivePath)) {
    error = path + ": it is the file the character was opened from; name another pose file with --pose";
    return false;
  }
  const PoseKeys& keys = currentKeys(session);
  if (keys.times.empty())
    return exportGltfFile(*session.interaction.currentModel, currentArchive(session), path, defaultExportScale, error);
  const GltfAnimation animation = gltfAnimationOf(keys);
  return exportGltfFile(*session.interaction.currentModel, currentArchive(session), path, defaultExportScale, error,
                        &animation);
}

}  // namespace

void exportCurrentModel(Session& session) {
  if (session.interaction.currentModel == nullptr) return;
  const std::string path = exportFilePath(session);
  std::string error;
  if (!exportCurrentModelTo(session, path, error)) {
    platform::showMessageBox(session.window, "Error", "Could not export " + error, platform::BoxButtons::Ok);
    return;
  }
  if (session.window != nullptr) platform::setTitle(*session.window, "Exported " + baseName(path));
}
