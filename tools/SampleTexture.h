#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/SampleMesh.h"

// The sample character's texture: one 4-bit image of 128 by 128 texels, drawn through four
// palettes. Index 0 is see-through in every palette.

enum SamplePalette : int { hairPalette = 0, facePalette = 1, clothPalette = 2, bootPalette = 3 };

// Where each picture lies in the image, and which palette draws it.
namespace sampleArea {
inline constexpr TexelArea hairTips{0, 0, 64, 32};   // strands ending in ragged tips (bottom)
inline constexpr TexelArea hairTile{0, 32, 64, 32};  // strands with gaps; tiles both ways
inline constexpr TexelArea eye{64, 0, 32, 24};       // brow and eye, outer corner on the right
inline constexpr TexelArea mouth{96, 0, 32, 16};     // smiling lips
inline constexpr TexelArea tabard{64, 24, 48, 96};   // cloth with border, diamonds and a fringe
inline constexpr TexelArea laces{112, 24, 16, 48};   // criss-cross laces; tiles vertically
inline constexpr TexelArea buckle{0, 64, 32, 24};    // belt buckle frame
inline constexpr TexelArea emblem{32, 64, 32, 32};   // round crest with a star
inline constexpr TexelArea checks{0, 96, 32, 32};    // tartan; tiles both ways
}  // namespace sampleArea

struct SampleTexture {
  std::vector<std::array<uint16_t, 16>> palettes;  // 5-5-5 entries, in SamplePalette order
  int unitsWide = 0;                               // W, in units of four texels
  int rows = 0;                                    // H
  std::vector<uint8_t> image;                      // two texels a byte, low nibble on the left
};

// The texture and its four palettes.
SampleTexture sampleTexture();
