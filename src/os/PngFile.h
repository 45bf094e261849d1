#pragma once

#include <cstdint>
#include <string>

namespace os {

// Encodes width × height RGBA pixels, top row first, as the bytes of a PNG file. On failure
// returns false and says why in error.
bool encodePng(int width, int height, const uint8_t* rgba, std::string& png, std::string& error);
// Writes width × height RGBA pixels, top row first, as a PNG file, replacing path only once
// the whole file is written. On failure returns false and says why in error.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string& error);

}  // namespace os
