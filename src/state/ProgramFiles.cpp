#include "state/ProgramFiles.h"

#include "model/BoneNames.h"
#include "state/Session.h"

std::string poseFilePath() {
  return session().files.posePath.empty() ? std::string(sceneModelName) + ".txt" : session().files.posePath;
}

std::string poseFileSibling(const std::string& extension) {
  const std::string pose = poseFilePath();
  const std::string suffix = ".txt";
  const bool replaced = pose.size() > suffix.size() && pose.compare(pose.size() - suffix.size(), suffix.size(), suffix) == 0;
  return (replaced ? pose.substr(0, pose.size() - suffix.size()) : pose) + extension;
}

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
