#include "app/MainLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "actions/Motion.h"
#include "actions/MotionFiles.h"
#include "actions/MotionTime.h"
#include "actions/ReferenceImage.h"
#include "app/CommandLine.h"
#include "app/Frame.h"
#include "actions/ModelFileRead.h"
#include "app/WindowProc.h"
#include "state/InteractionState.h"
#include "state/Session.h"
#include "state/ProgramFiles.h"
#include "os/Termination.h"
#include "render/ContextSetup.h"

namespace {

constexpr const char* errorCaption = "Error";
// Longest wait for a message with nothing to draw; it bounds how late a termination signal
// is seen.
constexpr int idleWaitMilliseconds = 100;

void reportFailure(Session& session, const std::string& programName, const std::string& boxText,
                   const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", programName.c_str(), detail.c_str());
  platform::showMessageBox(session.window, errorCaption, boxText, platform::BoxButtons::Ok);
}

// The box a window failure shows; an empty text means none (no window system to show one).
std::string windowFailureBox(platform::WindowError error) {
  switch (error) {
    case platform::WindowError::PixelFormat: return "ChoosePixelFormat failed";
    case platform::WindowError::Context: return "SetPixelFormat failed";
    default: return "";
  }
}

bool openWindow(Session& session, platform::WindowKind kind, const std::string& programName, int width, int height) {
  platform::WindowOptions options;
  options.kind = kind;
  options.width = width;
  options.height = height;
  options.visible = kind == platform::WindowKind::OnScreen;
  platform::WindowError error = platform::WindowError::None;
  std::string message;
  session.window = platform::createWindow(options, error, message);
  if (session.window != nullptr) return true;
  const std::string box = windowFailureBox(error);
  if (box.empty()) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), message.c_str());
  } else {
    reportFailure(session, programName, box, box + ": " + message);
  }
  return false;
}

void announceRenderer() {
  const std::string renderer = rendererName();
  if (!renderer.empty()) platform::debugOutput(renderer);
}

// The model file the session's files name, its joint mapping printed on standard error unless
// they say not (standard output carries the replay's state lines).
bool readStartArchive(Session& session, std::string& error) {
  return readModelFile(session.files.archivePath, session.files.mapPath, session.files.printImportReport,
                       session.archiveBytes, session.startModel, error);
}

// A supersampled frame in the window gives way to input that waits, so a key or a drag is
// handled at once and the frame drawn afresh after it; a replay draws every frame whole.
bool windowInputWaits(Session& session) { return platform::inputPending(*session.window); }

}  // namespace

bool startApplication(Session& session, platform::WindowKind kind, const std::string& programName, int width,
                      int height) {
  os::installTerminationHandlers();
  std::string error;
  const bool read = readStartArchive(session, error);
  // A termination signal that came during the read ends the start without a word.
  if (os::terminationRequested()) return false;
  if (!read) {
    reportFailure(session, programName, error, error);
    return false;
  }
  // The reference image needs no window: a refused one ends the start before the window opens.
  if (!session.files.referencePath.empty() && !loadReferenceImage(session, session.files.referencePath, error)) {
    reportFailure(session, programName, error, error);
    return false;
  }
  if (!openWindow(session, kind, programName, width, height)) return false;
  announceRenderer();
  platform::clientSize(*session.window, width, height);
  if (!initScene(session, width, height, error)) {
    const std::string refusal = session.files.archivePath + ": " + error;
    reportFailure(session, programName, refusal, refusal);
    shutDownApplication(session);
    return false;
  }
  if (!session.files.motionPath.empty() &&
      loadMotionFile(session, session.files.motionPath, error) != FileReadResult::Read) {
    reportFailure(session, programName, error, error);
    shutDownApplication(session);
    return false;
  }
  // Showing the window delivers its size before the first frame.
  handlePendingMessages(session);
  return true;
}

bool handlePendingMessages(Session& session) {
  platform::WindowMessage message;
  while (!session.windowDestroyed && platform::pollMessage(*session.window, message))
    windowProc(session, *session.window, message);
  return !session.windowDestroyed;
}

bool runIdleTurn(Session& session) {
  if (!handlePendingMessages(session)) return false;
  // A script's turns play a motion one frame of 1/30 s each, whatever the time they take.
  advancePlayback(session, motionFrameSeconds(session));
  renderFrame(session);
  return true;
}

int startFailureStatus() { return os::terminationRequested() ? 0 : 1; }

void runMainLoop(Session& session) {
  // The first frame is due; later ones only once a message may have changed the picture.
  // With the panel shown a second one follows, which shows what the panel laid out in the
  // first (a scroll to the selected bone, a section's new size).
  int framesDue = 1;
  platform::WindowMessage message;
  auto lastFrame = std::chrono::steady_clock::now();
  bool playedLastFrame = false;  // the last frame showed a playing motion
  while (!session.windowDestroyed) {
    if (platform::pollMessage(*session.window, message)) {
      windowProc(session, *session.window, message);
      framesDue = session.interaction.panelVisible ? 2 : 1;
    } else if (framesDue > 0 || session.motion.playing) {
      // A playing motion moves on by the time since the last frame that showed it playing and
      // keeps frames coming; play after a pause starts from the time it was paused at.
      const auto now = std::chrono::steady_clock::now();
      advancePlayback(session, playedLastFrame ? std::chrono::duration<double>(now - lastFrame).count() : 0.0);
      playedLastFrame = session.motion.playing;
      lastFrame = now;
      if (renderFrame(session, [&session] { return windowInputWaits(session); }))
        framesDue = std::max(framesDue - 1, 0);
    } else {
      platform::waitForMessage(*session.window, idleWaitMilliseconds);
    }
  }
}

void shutDownApplication(Session& session) {
  if (session.window != nullptr) platform::destroyWindow(session.window);
  session.window = nullptr;
  os::callOffForcedEnd();
}
