#pragma once

#include <cstddef>
#include <string>

#include "model/RgbaImage.h"
#include "model/SafeFileRead.h"

// The largest image file read, and the most pixels and the longest side it may decode to: the
// size is known from the file's header, so a larger one is refused before any memory is taken.
inline constexpr size_t imageFileLimit = size_t{256} << 20;
inline constexpr size_t imagePixelLimit = size_t{64} * 1000 * 1000;
inline constexpr int imageSideLimit = 16384;

// Reads the PNG or JPEG file at path (any other kind is refused) and decodes it to 8-bit RGBA,
// top row first. Unless Read, image is left as it was and error names the file and says why:
// not a regular file, too large, not PNG or JPEG, more pixels than the limits, or not decodable
// (a truncated or damaged file).
FileReadResult readImageFile(const std::string& path, RgbaImage& image, std::string& error);
