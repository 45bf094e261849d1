/*
 * Turns a skin's stored picture into the texels it is drawn with, and shrinks pictures for smaller
 * mipmap levels. Tinting builds one 256-entry table per colour channel up front, so that the gamma
 * conversion runs 768 times per texture and not three times per texel. Both public functions hand
 * back a new image, and an empty one when the source is not whole.
 */
#include "model/SkinTexels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "math/ColorSpace.h"

namespace {

// Per byte value 0 .. 255: that sRGB value times factor in linear light, as a byte.
std::array<uint8_t, 256> tintTable(float factor) {
  std::array<uint8_t, 256> table{};
  for (size_t value = 0; value < table.size(); ++value) {
    const double linear = srgbToLinear(static_cast<double>(value) / 255.0) * factor;
    table[value] = static_cast<uint8_t>(std::lround(linearToSrgb(linear) * 255.0));
  }
  return table;
}

}  // namespace

RgbaImage shownTexels(const SkinnedMesh& skin, const SkinTexture& texture) {
  if (texture.image < 0 || static_cast<size_t>(texture.image) >= skin.images.size()) return {};
  const RgbaImage& image = skin.images[static_cast<size_t>(texture.image)];
  if (!image.whole()) return {};
  const std::array<std::array<uint8_t, 256>, 3> tint{tintTable(texture.tint[0]), tintTable(texture.tint[1]),
                                                     tintTable(texture.tint[2])};
  // The buffer starts as zeros, so a texel the loop skips stays clear black, colour included. With
  // cutoff 0.5 the threshold is 127.5: alpha 127 is skipped and 128 is drawn.
  RgbaImage shown{image.width, image.height, std::vector<uint8_t>(image.rgba.size())};
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    // The packing's test: a texel is clear when its alpha is below cutoff * 255.
    if (texture.cutOut && image.rgba[i + 3] < texture.cutoff * 255.0f) continue;
    for (size_t c = 0; c < 3; ++c) shown.rgba[i + c] = tint[c][image.rgba[i + c]];
    shown.rgba[i + 3] = 255;
  }
  return shown;
}

RgbaImage halvedImage(const RgbaImage& image) {
  if (!image.whole()) return {};
  RgbaImage half{std::max(1, image.width / 2), std::max(1, image.height / 2), {}};
  half.rgba.resize(static_cast<size_t>(half.width) * static_cast<size_t>(half.height) * 4);
  for (int y = 0; y < half.height; ++y) {
    // Consecutive spans share their bounds, so odd sizes lose no row or column: height 5 halves to
    // 2, whose rows cover source rows 0-1 and 2-4. A side of 1 stays 1 and covers its single
    // texel, so count is at least 1.
    const int y0 = y * image.height / half.height;
    const int y1 = (y + 1) * image.height / half.height;
    for (int x = 0; x < half.width; ++x) {
      const int x0 = x * image.width / half.width;
      const int x1 = (x + 1) * image.width / half.width;
      std::array<unsigned, 4> sum{};
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const size_t at = (static_cast<size_t>(sy) * static_cast<size_t>(image.width) + static_cast<size_t>(sx)) * 4;
          for (size_t c = 0; c < 4; ++c) sum[c] += image.rgba[at + c];
        }
      }
      const auto count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      const size_t out = (static_cast<size_t>(y) * static_cast<size_t>(half.width) + static_cast<size_t>(x)) * 4;
      // Adding count / 2 rounds to nearest: a sum of 7 over 4 texels gives 9 / 4 = 2, not 1.
      for (size_t c = 0; c < 4; ++c) half.rgba[out + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return half;
}
