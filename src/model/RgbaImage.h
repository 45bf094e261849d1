#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An 8-bit RGBA picture, top row first, sRGB as stored: width * height * 4 bytes when whole.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  // True when the bytes hold exactly width by height texels (and neither is zero).
  bool whole() const {
    return width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  }
};
