#include "actions/Messages.h"

#include "platform/Window.h"
#include "state/ShellState.h"

namespace {

constexpr const char* confirmationCaption = "GLIlvan";

}  // namespace

void showTitle(const std::string& text) {
  if (mainWindow != nullptr) platform::setTitle(*mainWindow, text);
}

bool confirmed(const std::string& question) {
  return platform::showMessageBox(mainWindow, confirmationCaption, question, platform::BoxButtons::OkCancel) ==
         platform::BoxAnswer::Ok;
}

void showError(const std::string& text) { platform::showMessageBox(mainWindow, "Error", text, platform::BoxButtons::Ok); }
