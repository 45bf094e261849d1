#pragma once

#include <array>
#include <cstdint>

namespace gltftest {

// The CIE 1976 colour difference (Delta E*ab) of two 8-bit sRGB colours, through CIE Lab
// with the D65 white.
double labDifference(const std::array<uint8_t, 3>& a, const std::array<uint8_t, 3>& b);

}  // namespace gltftest
