#include "actions/PoseLibrary.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "posing/SampleRest.h"
#include "state/ProgramFiles.h"
#include "state/Session.h"

namespace {

std::vector<std::string> poseFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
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
  if (!std::filesystem::equivalent(shipped, own, error)) {
    const std::vector<std::string> more = poseFilesIn(own);
    files.insert(files.end(), more.begin(), more.end());
  }
  return files;
}

void carryStarterPose(const Session& session, const std::string& path, Model& model) {
  if (session.files.starterPoses.empty()) return;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!std::filesystem::equivalent(folder.empty() ? "." : folder, session.files.starterPoses, error)) return;
  carryFromTheSampleRest(model);
}
