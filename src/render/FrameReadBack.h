#pragma once

#include "render/PresentedFrame.h"

// Whether the window draws into a back buffer it presents (rather than one it shows at once).
bool drawsIntoBackBuffer();
// Reads a width × height frame from the buffer drawn into (the back buffer of a double-buffered
// window, else the one shown) into frame, top row first and opaque.
void readDrawnFrame(int width, int height, PresentedFrame& frame);
