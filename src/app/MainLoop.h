#pragma once

#include <string>

#include "platform/Window.h"

// Start-up shared by the programs: reads the archive from the current directory, opens the
// window of that kind with its GL context, builds the scene and handles the messages the
// window's showing gave (its size). On failure says why on stderr (prefixed with programName) and in an "Error"
// box, closes what it opened and returns false.
bool startApplication(platform::WindowKind kind, const std::string& programName);
// Handles every pending message of the window. Returns false once the window is gone.
bool handlePendingMessages();
// One idle turn of the main loop: every pending message, then one frame unless the window
// is gone. Returns false once the window is gone.
bool runIdleTurn();
// Runs idle turns until the window is closed.
void runMainLoop();
// Destroys the window if it is still open.
void shutDownApplication();
