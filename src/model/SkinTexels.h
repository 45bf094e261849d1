#pragma once

#include "model/RgbaImage.h"
#include "model/SkinnedMesh.h"

// The texels a skin texture is drawn with: its image's colours tinted (in linear light, as the
// archive's texture packing tints them), each texel opaque, or where the texture is a cut-out
// and the texel's alpha is below the cutoff clear black, as the archive's see-through texels
// are (so the texels read the same whether taken as premultiplied or not). Empty when the
// texture names no whole image of the skin.
RgbaImage shownTexels(const SkinnedMesh& skin, const SkinTexture& texture);

// The image at half its width and height (each at least 1), each texel the mean of the texels
// it covers: the next level of a mipmap chain.
RgbaImage halvedImage(const RgbaImage& image);
