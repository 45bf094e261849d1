/*
 * Lists the pose files on offer and works out what one of them would give a model. The file is
 * read straight into the live model, so its orientations and position are copied first and put
 * back last, and the caller sees just the returned pose.
 */
#include "actions/PoseLibrary.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "model/Model.h"
#include "model/PoseFile.h"
#include "posing/PoseAcrossRests.h"
#include "state/ProgramFiles.h"
#include "state/Session.h"

namespace {

std::vector<std::string> poseFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  // The error-code overloads keep a missing or unreadable folder from throwing; the loop then ends
  // with the files found so far.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->path().extension() == ".txt" && entry->is_regular_file(error)) files.push_back(entry->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::vector<std::string> poseLibraryFiles(Session& session) {
  const std::filesystem::path shipped = std::filesystem::path(session.files.archivePath).parent_path() / "poses";
  const std::filesystem::path own = "poses";
  std::vector<std::string> files = poseFilesIn(shipped);
  std::error_code error;
  // The same folder reached by both paths would list each file twice. A failed comparison, as with
  // a missing folder, answers false, so the second folder is still tried.
  if (!std::filesystem::equivalent(shipped, own, error)) {
    const std::vector<std::string> more = poseFilesIn(own);
    files.insert(files.end(), more.begin(), more.end());
  }
  return files;
}

LibraryFilePose libraryFilePose(Model& model, const std::string& path) {
  std::vector<Quaternion> kept;
  for (const Bone& bone : model.bones) kept.push_back(bone.orientation);
  const Vector3 keptPosition = model.position;
  // No usable line gives a bone the zero quaternion, so a bone still zero after the read is
  // one no line named.
  for (Bone& bone : model.bones) bone.orientation = Quaternion(0.0, 0.0, 0.0, 0.0);
  std::string error;
  LibraryFilePose pose;
  PoseFileRest fileRest;
  pose.read = readPoseFile(model, path, error, nullptr, &fileRest) == FileReadResult::Read;
  for (size_t b = 0; b < model.bones.size(); ++b) {
    Quaternion& read = model.bones[b].orientation;
    const bool posed = read.x != 0.0 || read.y != 0.0 || read.z != 0.0 || read.w != 0.0;
    pose.posesABone = pose.posesABone || posed;
    if (!posed) read = kept[b];
  }
  // Runs after the unnamed bones have their own orientations back, so that it works on a whole
  // pose and meets no zero placeholder.
  if (pose.read) carryAcrossRests(model, fileRest);
  for (size_t b = 0; b < model.bones.size(); ++b) {
    pose.orientations.push_back(model.bones[b].orientation);
    model.bones[b].orientation = kept[b];
  }
  model.position = keptPosition;
  return pose;
}
