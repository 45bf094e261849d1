#include "state/ProgramFiles.h"

#include "model/BoneNames.h"
#include "model/Model.h"

ProgramFiles programFiles;

std::string poseFilePath(const Model& model) {
  return programFiles.posePath.empty() ? std::string(sceneModelName) + ".txt" : programFiles.posePath;
}

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
