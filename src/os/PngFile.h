#pragma once

#include <cstdint>
#include <string>

namespace os {

// How the pixels handed to the encoder are laid out, each row packed, top row first.
enum class PngPixels {
  Rgba8,   // red, green, blue, alpha: one byte each
  Rgb8,    // red, green, blue: one byte each
  Grey16,  // one grey sample of two bytes, most significant byte first (as PNG stores it)
  Grey8,   // one grey sample of one byte
};

// How hard the encoder works at making the file small.
enum class PngEffort {
  Default,  // libpng's own choice of filters and compression
  Fast,     // runs of a byte only, in deflate's fixed codes: several times faster, files larger
};

// Encodes width × height pixels laid out as layout says as the bytes of a PNG file of that
// colour type and depth. On failure returns false and says why in error.
bool encodePngPixels(int width, int height, PngPixels layout, const uint8_t* pixels, std::string& png,
                     std::string& error, PngEffort effort = PngEffort::Default);
// Encodes width × height RGBA pixels, top row first, as the bytes of a PNG file. On failure
// returns false and says why in error.
bool encodePng(int width, int height, const uint8_t* rgba, std::string& png, std::string& error);
// Writes width × height RGBA pixels, top row first, as a PNG file, replacing path only once
// the whole file is written. On failure returns false and says why in error.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string& error);

}  // namespace os
