#pragma once

#include <string>

#include "platform/Window.h"

struct Session;

// Start-up shared by the programs: reads the archive the session's files name, opens the window of
// that kind and size (its outer size where it has a frame) with its GL context, builds the scene and handles the messages the
// window's showing gave (its size). On failure says why on stderr (prefixed with programName) and in an "Error"
// box, closes what it opened and returns false. Installs the termination handlers first;
// a termination signal during the start makes it return false without a message.
bool startApplication(Session& session, platform::WindowKind kind, const std::string& programName, int width = 640,
                      int height = 480);
// Handles every pending message of the window. Returns false once the window is gone.
bool handlePendingMessages(Session& session);
// One turn as the replay's frame command runs it: every pending message, then one frame
// unless the window is gone, whether or not anything changed. Returns false once the window
// is gone.
bool runIdleTurn(Session& session);
// The exit status of a program whose start failed: 0 when a termination signal ended it,
// as a close would, 1 otherwise.
int startFailureStatus();
// Handles messages until the window is closed, drawing a frame after the messages that
// were pending and waiting for the next one when nothing has changed since the last frame.
void runMainLoop(Session& session);
// Destroys the window if it is still open; what is left of the program is its exit.
void shutDownApplication(Session& session);
