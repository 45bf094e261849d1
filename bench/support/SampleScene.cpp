/*
 * Fills the shared session with an offscreen GL window and a scene read from an archive written in
 * memory, and ends the process with status 1 if either fails, so callers check nothing.
 */
#include "support/SampleScene.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/WindowProc.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"
#include "archive/ArchiveWriter.h"
#include "platform/Window.h"
#include "tools/SampleCharacter.h"

void startSampleScene(const char* benchmarkName, int width, int height) {
  static bool started = false;
  // A benchmark function that runs again returns here and keeps the window and scene as they
  // stand; a different size passed then has no effect.
  if (started) return;
  started = true;
  platform::WindowOptions options;
  options.kind = platform::WindowKind::Offscreen;
  options.visible = false;
  options.width = width;
  options.height = height;
  platform::WindowError windowError = platform::WindowError::None;
  std::string message;
  session().window = platform::createWindow(options, windowError, message);
  if (session().window == nullptr) {
    std::fprintf(stderr, "%s: cannot open an offscreen GL context: %s\n", benchmarkName, message.c_str());
    std::exit(1);
  }
  session().archiveBytes = writeArchive(sampleCharacter());
  std::string error;
  if (!initScene(session(), width, height, error)) {
    std::fprintf(stderr, "%s: the sample character is refused: %s\n", benchmarkName, error.c_str());
    std::exit(1);
  }
  resizeViewport(session(), width, height);
}

// Opens no window, so startSampleScene must have run first; the viewport becomes 640 × 480
// whatever size that call was given.
void restartScene(const ArchiveDescription& description, const char* benchmarkName) {
  session().archiveBytes = writeArchive(description);
  std::string error;
  if (!initScene(session(), 640, 480, error)) {
    std::fprintf(stderr, "%s: the character is refused: %s\n", benchmarkName, error.c_str());
    std::exit(1);
  }
  resizeViewport(session(), 640, 480);
}
