#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Writes width × height RGBA pixels, top row first, as a PNG file. On failure returns false
// and says why in error.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string& error);

}  // namespace platform
