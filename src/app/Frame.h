#pragma once

#include <string>
#include <vector>

// One line of status text as the overlay drew it.
struct StatusLine {
  int y = 0;  // pixels from the bottom edge of the client area
  std::string text;
};

// Draws one complete frame into the back buffer and presents it.
void renderFrame();

// The status lines the last frame drew, top to bottom (empty after a supersampled frame).
const std::vector<StatusLine>& lastStatusLines();
