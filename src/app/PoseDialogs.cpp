/*
 * Saves and loads the current model's pose through one file path derived from the model, each
 * behind a question that must be answered Ok. Both dereference the current model without a test,
 * so callers need one set.
 */
#include "app/PoseDialogs.h"

#include <string>

#include "app/PoseFileSave.h"
#include "app/state/InteractionState.h"
#include "app/state/ProgramFiles.h"
#include "model/Model.h"
#include "model/PoseFile.h"
#include "platform/Window.h"

namespace {

constexpr const char* confirmationCaption = "GLIlvan";

// Any answer other than Ok counts as a refusal, and the caller then returns before touching the
// file or the model.
bool confirmed(const std::string& question) {
  return platform::showMessageBox(mainWindow, confirmationCaption, question, platform::BoxButtons::OkCancel) ==
         platform::BoxAnswer::Ok;
}

void showError(const std::string& text) {
  platform::showMessageBox(mainWindow, "Error", text, platform::BoxButtons::Ok);
}

}  // namespace

void savePose() {
  const std::string path = poseFilePath(*interaction.currentModel);
  // The question shows the base name only; the error box gives the full path.
  if (!confirmed("Save to " + baseName(path) + "?")) return;
  std::string reason;
  if (!savePoseFile(*interaction.currentModel, path, reason)) showError("Could not save " + path + ": " + reason);
}

void loadPose() {
  const std::string path = poseFilePath(*interaction.currentModel);
  if (!confirmed("Load from " + baseName(path) + "?")) return;
  std::string reason;
  // No pose saved yet is the usual case and needs no message; any other refusal does.
  if (readPoseFile(*interaction.currentModel, path, reason) == FileReadResult::Refused) {
    showError("Could not load " + path + ": " + reason);
  }
}
