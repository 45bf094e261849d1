/*
 * Saves a presented frame as a numbered PNG and reports the outcome in the title or a box. The
 * picture is encoded once, then names are tried upward from 1 until a write succeeds or fails for
 * a reason other than a taken name.
 */
#include "actions/Screenshot.h"

#include <sys/stat.h>

#include <cstdio>

#include "state/InteractionState.h"
#include "state/Session.h"
#include "os/AtomicFile.h"
#include "render/PresentedFrame.h"
#include "os/PngFile.h"
#include "platform/Window.h"

namespace {

// Pads the number to four digits, so 7 becomes 0007 and the names sort in number order.
std::string screenshotName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "GLIlvan-%04d.png", number);
  return name;
}

bool nameTaken(const std::string& name) {
  struct stat status {};
  // lstat looks at the link itself, so a symbolic link whose target is gone still counts as taken.
  return lstat(name.c_str(), &status) == 0;
}

}  // namespace

std::string saveNumberedScreenshot(const PresentedFrame& frame, std::string& error) {
  std::string png;
  if (!os::encodePng(frame.width, frame.height, frame.rgba.data(), png, error)) return "";
  for (int number = 1; number <= lastScreenshotNumber; ++number) {
    const std::string name = screenshotName(number);
    if (nameTaken(name)) continue;
    bool exists = false;
    std::string reason;
    if (os::writeFileWhole(name, png, os::ExistingFile::Keep, reason, &exists)) return name;
    // Another writer took the name between the look and the write: the next one is tried.
    if (exists) continue;
    error = name + ": " + reason;
    return "";
  }
  error = "every name from " + screenshotName(1) + " to " + screenshotName(lastScreenshotNumber) + " is taken";
  return "";
}

void saveScreenshot(Session& session, const PresentedFrame& frame) {
  std::string error;
  const std::string name = saveNumberedScreenshot(frame, error);
  if (name.empty()) {
    platform::showMessageBox(session.window, "Error", "Could not save the screenshot: " + error,
                             platform::BoxButtons::Ok);
    return;
  }
  // The picture can be saved without a window; just the title needs one.
  if (session.window != nullptr) platform::setTitle(*session.window, "Saved " + name);
}
