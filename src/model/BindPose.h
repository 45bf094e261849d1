#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "math/Quaternion.h"

// One 4096th of a full turn, in radians: the unit of the archive's angles.
inline constexpr double angleUnit = 0.0015339807878856412;
// Bytes before the packed angles in the bind-pose section.
inline constexpr size_t bindPoseSkippedBytes = 11;

// Value number index (0, 1, 2, ...) of a stream of 12-bit values packed most significant
// bit first, two values to three bytes.
unsigned packedAngle(const uint8_t* stream, size_t index);
// Bytes the bind-pose section needs for boneCount bones: three angles each, rounded up.
size_t bindPoseSectionBytes(size_t boneCount);
// The orientation a bone's bind angles (about x, y and z, in angle units) give it: a turn
// about y, then about the turned x, then about the turned z, normalised after each.
Quaternion bindPoseOrientation(const std::array<uint16_t, 3>& angles);
