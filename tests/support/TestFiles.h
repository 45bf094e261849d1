#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The whole contents of the file at path ("" when it cannot be read).
std::string readWholeFile(const std::filesystem::path& path);

// A PNG file decoded to red-green-blue-alpha bytes, top row first.
struct DecodedPng {
  bool ok = false;  // false when the file could not be read or decoded
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Decodes the PNG file at path with libpng, whatever its colour type and depth.
DecodedPng readPngFile(const std::filesystem::path& path);
