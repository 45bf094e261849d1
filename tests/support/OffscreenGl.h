#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {
struct Window;
}

// A hidden window with a current GL context on the offscreen video driver, for GL tests.
// The first call opens it; later calls reuse it and resize the viewport.
platform::Window& offscreenGl(int width = 640, int height = 480);

// The colour of one pixel of the back buffer (x from the left, y from the bottom).
std::array<uint8_t, 4> readPixel(int x, int y);
// The whole back buffer as RGBA, bottom row first.
std::vector<uint8_t> readPixels(int width, int height);
