#pragma once

#include <string>

// The few settings of the window's GL context that the program makes outside any pass: once
// the context exists, and at each size of the window. Needs the context current.

// Depth testing on, with writes, against a depth buffer cleared to the far plane.
void startDepthTest();

// The viewport becomes the whole client area of width by height pixels.
void setWindowViewport(int width, int height);

// The name the GL driver gives its renderer; empty when it gives none.
std::string rendererName();
