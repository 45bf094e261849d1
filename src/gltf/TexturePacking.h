#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gltf/ImportScene.h"

// The largest texture an archive's 8-bit texel coordinates address.
inline constexpr int packedTextureSide = 256;
// Palettes an archive's textured triangles can choose from.
inline constexpr int maxPalettes = 4;

// One picture to pack: an image drawn with a tint, see-through where its alpha says so.
struct TextureSource {
  const RgbaImage* image = nullptr;
  std::array<double, 3> tint{1.0, 1.0, 1.0};  // linear factor on the image's colours
  bool cutOut = false;                        // texels with alpha below cutoff become see-through
  double cutoff = 0.5;
};

// How a textured material shows its image: tinted by its base colour, and cut out at its
// cutoff (0.5 for a blended one) unless it is opaque.
TextureSource textureSourceOf(const ImportScene& scene, const ImportMaterial& material);

// Where a source went in the packed image.
struct PackedRegion {
  int x = 0;  // left texel column
  int y = 0;  // top texel row
  int width = 0;
  int height = 0;
  int palette = 0;  // the palette that draws it, 0 .. 3
};

// All sources in one 4-bit image with up to four 16-colour palettes; index 0 is see-through.
struct PackedTexture {
  std::vector<PackedRegion> regions;               // per source
  std::vector<std::array<uint16_t, 16>> palettes;  // 5-5-5 entries, entry 0 unused
  int width = 4;                                   // texels, a power of two of at least 4
  int height = 1;                                  // rows, a power of two
  std::vector<uint8_t> image;                      // width / 2 bytes a row, low nibble the left texel
};

// Packs the sources, scaled down together where they do not fit 256 by 256 texels; each
// palette's 15 colours are chosen for its sources' texels together by a quantiser, which
// dithers the texels onto them. Sources share palettes only when there are more than four.
PackedTexture packTextures(const std::vector<TextureSource>& sources);

// The texel coordinates of the source coordinates (u, v) (0 .. 1 across the image, rows
// from the top) in a region, kept inside it.
std::array<int, 2> packedTexel(const PackedRegion& region, double u, double v);
