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
std::string acceptedName(Session& session, const std::string& name, const char* action) {
  const std::string problem = poseFileNameProblem(name);
  if (problem.empty()) return name;
  showError(session, std::string("Could not ") + action + " " + name + ": " + problem);
  return "";
}

void saveTo(Session& session, const std::string& path) {
  if (!confirmed(session, "Save to " + baseName(path) + "?")) return;
  std::string reason;
  if (!savePoseFile(*session.interaction.currentModel, path, reason))
    showError(session, "Could not save " + path + ": " + reason);
}

void loadFrom(Session& session, const std::string& path) {
  if (!confirmed(session, "Load from " + baseName(path) + "?")) return;
  std::string reason;
  // No pose saved yet is the usual case and needs no message; any other refusal does.
  if (readPoseFile(*session.interaction.currentModel, path, reason) == FileReadResult::Refused) {
    showError(session, "Could not load " + path + ": " + reason);
  }
}

}  // namespace

void savePose(Session& session) { saveTo(session, poseFilePath(session.files)); }

void loadPose(Session& session) { loadFrom(session, poseFilePath(session.files)); }

void savePoseAs(Session& session, const std::string& name) {
  const std::string path = acceptedName(session, name, "save");
  if (!path.empty()) saveTo(session, path);
}

void loadPoseFrom(Session& session, const std::string& name) {
  const std::string path = acceptedName(session, name, "load");
  if (!path.empty()) loadFrom(session, path);
}

std::string poseFileNameProblem(const std::string& name) {
  if (name.empty()) return "no file name given";
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
    return "the name must not contain a path separator";
  }
  if (name.find("..") != std::string::npos) return "the name must not contain \"..\"";
  return "";
}
