#pragma once

#include <string>
#include <vector>

// One line of status text as the overlay drew it.
struct StatusLine {
  int y = 0;  // pixels from the bottom edge of the client area
  std::string text;
};

// Draws one complete frame into the back buffer and presents it (no swap while mainWindow
// is null). With no current model only the background is drawn.
void renderFrame();

// Loads the camera transform of the interaction state onto the modelview matrix.
void applyCameraTransform();

// The status lines the last frame drew, top to bottom (empty after a supersampled frame).
const std::vector<StatusLine>& lastStatusLines();
