/*
 * Derives the pose file's path and the names of the files beside it by string work alone, without
 * touching the disk.
 */
#include "state/ProgramFiles.h"

#include "model/BoneNames.h"

std::string poseFilePath(const ProgramFiles& files) {
  return files.posePath.empty() ? std::string(sceneModelName) + ".txt" : files.posePath;
}

std::string poseFileSibling(const ProgramFiles& files, const std::string& extension) {
  const std::string pose = poseFilePath(files);
  const std::string suffix = ".txt";
  // The strict size test keeps a name that is only ".txt" whole: with ".glb" it gives ".txt.glb",
  // while "a/hero.txt" gives "a/hero.glb".
  const bool replaced = pose.size() > suffix.size() &&
                        pose.compare(pose.size() - suffix.size(), suffix.size(), suffix) == 0;
  return (replaced ? pose.substr(0, pose.size() - suffix.size()) : pose) + extension;
}

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
