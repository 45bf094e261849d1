#pragma once

#include <cstdint>
#include <vector>

// A presented frame read back: top row first, opaque red-green-blue-alpha as the window shows it.
struct PresentedFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};
