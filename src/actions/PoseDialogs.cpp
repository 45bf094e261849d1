#include "actions/PoseDialogs.h"

#include <string>

#include "actions/Messages.h"
#include "state/InteractionState.h"
#include "state/Session.h"
#include "state/ProgramFiles.h"
#include "model/Model.h"
#include "model/PoseFile.h"
#include "platform/Window.h"

namespace {

// The pose file name, or "" after the refusal of a name that is no plain file name.
std::string acceptedName(const std::string& name, const char* action) {
  const std::string problem = poseFileNameProblem(name);
  if (problem.empty()) return name;
  showError(std::string("Could not ") + action + " " + name + ": " + problem);
  return "";
}

void saveTo(const std::string& path) {
  if (!confirmed("Save to " + baseName(path) + "?")) return;
  std::string reason;
  if (!savePoseFile(*session().interaction.currentModel, path, reason)) showError("Could not save " + path + ": " + reason);
}

void loadFrom(const std::string& path) {
  if (!confirmed("Load from " + baseName(path) + "?")) return;
  std::string reason;
  // No pose saved yet is the usual case and needs no message; any other refusal does.
  if (readPoseFile(*session().interaction.currentModel, path, reason) == FileReadResult::Refused) {
    showError("Could not load " + path + ": " + reason);
  }
}

}  // namespace

void savePose() { saveTo(poseFilePath(session().files)); }

void loadPose() { loadFrom(poseFilePath(session().files)); }

void savePoseAs(const std::string& name) {
  const std::string path = acceptedName(name, "save");
  if (!path.empty()) saveTo(path);
}

void loadPoseFrom(const std::string& name) {
  const std::string path = acceptedName(name, "load");
  if (!path.empty()) loadFrom(path);
}

std::string poseFileNameProblem(const std::string& name) {
  if (name.empty()) return "no file name given";
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
    return "the name must not contain a path separator";
  }
  if (name.find("..") != std::string::npos) return "the name must not contain \"..\"";
  return "";
}
