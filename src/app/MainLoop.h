#pragma once

#include <string>

#include "platform/Window.h"

// Start-up shared by the programs: reads the archive programFiles names, opens the window of
// that kind and size (its outer size where it has a frame) with its GL context, builds the scene and handles the messages the
// window's showing gave (its size). On failure says why on stderr (prefixed with programName) and in an "Error"
// box, closes what it opened and returns false.
bool startApplication(platform::WindowKind kind, const std::string& programName, int width = 640,
                      int height = 480);
// Handles every pending message of the window. Returns false once the window is gone.
bool handlePendingMessages();
// One idle turn of the main loop: every pending message, then one frame unless the window
// is gone. Returns false once the window is gone.
bool runIdleTurn();
// Runs idle turns until the window is closed.
void runMainLoop();
// Destroys the window if it is still open.
void shutDownApplication();
