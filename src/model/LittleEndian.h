#pragma once

#include <cstdint>

// Unsigned 16-bit little-endian value at bytes.
inline uint16_t readU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
// Signed 16-bit little-endian value at bytes.
inline int16_t readI16(const uint8_t* bytes) { return static_cast<int16_t>(readU16(bytes)); }
// Unsigned 32-bit little-endian value at bytes.
inline uint32_t readU32(const uint8_t* bytes) {
  return static_cast<uint32_t>(readU16(bytes)) | static_cast<uint32_t>(readU16(bytes + 2)) << 16;
}
