#include "actions/PoseDialogs.h"

#include <optional>
#include <string>

#include "actions/Messages.h"
#include "state/InteractionState.h"
#include "state/Session.h"
#include "state/ProgramFiles.h"
#include "model/Model.h"
#include "model/PoseFile.h"
#include "platform/Window.h"
#include "posing/PoseAcrossRests.h"

namespace {

// The pose file name, or "" after the refusal of a name that is no plain file name.
std::string acceptedName(Session& session, const std::string& name, const char* action) {
  const std::string problem = poseFileNameProblem(name);
  if (problem.empty()) return name;
  showError(session, std::string("Could not ") + action + " " + name + ": " + problem);
  return "";
}

// Whether the pose was saved (a cancel or a failure is not).
bool saveTo(Session& session, const std::string& path) {
  if (!confirmed(session, "Save to " + baseName(path) + "?")) return false;
  std::string reason;
  const Model& model = *session.interaction.currentModel;
  if (savePoseFile(model, path, reason, restLinesFor(model))) return true;
  showError(session, "Could not save " + path + ": " + reason);
  return false;
}

// What the read gave, or nothing when the load was declined.
std::optional<FileReadResult> loadFrom(Session& session, const std::string& path) {
  if (!confirmed(session, "Load from " + baseName(path) + "?")) return std::nullopt;
  std::string reason;
  // No pose saved yet is the usual case and needs no box; any other refusal does.
  Model& model = *session.interaction.currentModel;
  const FileReadResult result = readPoseAcrossRests(model, path, reason);
  if (result == FileReadResult::Refused) showError(session, "Could not load " + path + ": " + reason);
  return result;
}

}  // namespace

// F2 and F3 keep the titles they always had; the panel's named files say what they did.
void savePose(Session& session) { saveTo(session, poseFilePath(session.files)); }

void loadPose(Session& session) { loadFrom(session, poseFilePath(session.files)); }

void savePoseAs(Session& session, const std::string& name) {
  const std::string path = acceptedName(session, name, "save");
  if (!path.empty() && saveTo(session, path)) showTitle(session, "Saved " + baseName(path));
}

void loadPoseFrom(Session& session, const std::string& name) {
  const std::string path = acceptedName(session, name, "load");
  if (path.empty()) return;
  const std::optional<FileReadResult> result = loadFrom(session, path);
  if (result == FileReadResult::Read) showTitle(session, "Loaded " + baseName(path));
  if (result == FileReadResult::Missing) showTitle(session, "No " + baseName(path) + " to load");
}

std::string poseFileNameProblem(const std::string& name) {
  if (name.empty()) return "no file name given";
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
    return "the name must not contain a path separator";
  }
  // Two dots are refused anywhere in the name, so "walk..txt" is turned down as well as "..".
  if (name.find("..") != std::string::npos) return "the name must not contain \"..\"";
  return "";
}
