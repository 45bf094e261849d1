/*
 * Passes text on to the platform layer: a title is dropped when the session has no window, while
 * both kinds of box are handed the window pointer as it is, null included.
 */
#include "actions/Messages.h"

#include "platform/Window.h"
#include "state/Session.h"

namespace {

constexpr const char* confirmationCaption = "GLIlvan";

}  // namespace

void showTitle(Session& session, const std::string& text) {
  if (session.window != nullptr) platform::setTitle(*session.window, text);
}

bool confirmed(Session& session, const std::string& question) {
  return platform::showMessageBox(session.window, confirmationCaption, question, platform::BoxButtons::OkCancel) ==
         platform::BoxAnswer::Ok;
}

void showError(Session& session, const std::string& text) {
  platform::showMessageBox(session.window, "Error", text, platform::BoxButtons::Ok);
}
