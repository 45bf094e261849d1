#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gltf/GltfRead.h"
#include "gltf/TexturePacking.h"
#include "support/ColorDifference.h"
#include "support/GltfTestModels.h"

namespace {

using namespace gltftest;

// The colour a packed texel shows, as the archive's decoder widens its 5-5-5 palette entry.
std::array<uint8_t, 3> shownColor(const PackedTexture& packed, const PackedRegion& region, int column, int row) {
  const uint8_t byte =
      packed.image[static_cast<size_t>(row) * static_cast<size_t>(packed.width / 2) + static_cast<size_t>(column / 2)];
  const int index = column % 2 == 0 ? byte & 0x0F : byte >> 4;
  const uint16_t entry = packed.palettes[static_cast<size_t>(region.palette)][static_cast<size_t>(index)];
  return {static_cast<uint8_t>((entry & 31) << 3), static_cast<uint8_t>((entry >> 5 & 31) << 3),
          static_cast<uint8_t>((entry >> 10 & 31) << 3)};
}

// A character's painted textures (shading, stripes, an emblem, grain) drawn through the
// archive's 15-colour palettes: the mean CIE Lab difference between each opaque source pixel
// and the texel that shows it stays small, the more so over a few texels thanks to the
// dithering, and no opaque pixel becomes see-through.
TEST(TexturePacking, PalettesKeepPaintedTexturesClose) {
  ModelOptions options;
  options.textured = true;
  options.painted = true;
  ImportScene scene;
  std::string error;
  ASSERT_TRUE(
      readGltfBytes(glbBytes(humanoidModel(humanoid(mixamoNames), options)), "", ExternalFiles::Refused, scene, error))
      << error;
  ASSERT_EQ(scene.images.size(), 2u);
  std::vector<TextureSource> sources;
  for (const RgbaImage& image : scene.images) sources.push_back({&image, {1.0, 1.0, 1.0}, true, 0.5});
  const PackedTexture packed = packTextures(sources);
  double total = 0.0;
  size_t pixels = 0;
  size_t lost = 0;
  // Also over 3 by 3 neighbourhoods wholly opaque, as the eye averages texels seen from afar.
  double smoothTotal = 0.0;
  size_t neighbourhoods = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    const RgbaImage& image = scene.images[i];
    const PackedRegion& region = packed.regions[i];
    ASSERT_EQ(region.width, image.width) << "the images fit unscaled";
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* p =
            &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
        if (p[3] < 128) continue;
        const int column = region.x + x;
        const int row = region.y + y;
        const uint8_t byte = packed.image[static_cast<size_t>(row) * static_cast<size_t>(packed.width / 2) +
                                          static_cast<size_t>(column / 2)];
        if ((column % 2 == 0 ? byte & 0x0F : byte >> 4) == 0) ++lost;
        total += labDifference({p[0], p[1], p[2]}, shownColor(packed, region, column, row));
        ++pixels;
        std::array<double, 3> source{};
        std::array<double, 3> shown{};
        bool opaque = x > 0 && y > 0 && x + 1 < image.width && y + 1 < image.height;
        for (int dy = -1; opaque && dy <= 1; ++dy) {
          for (int dx = -1; opaque && dx <= 1; ++dx) {
            const uint8_t* q = &image.rgba[(static_cast<size_t>(y + dy) * static_cast<size_t>(image.width) +
                                            static_cast<size_t>(x + dx)) *
                                           4];
            opaque = q[3] >= 128;
            const std::array<uint8_t, 3> s = shownColor(packed, region, column + dx, row + dy);
            for (size_t k = 0; k < 3; ++k) {
              source[k] += q[k] / 9.0;
              shown[k] += s[k] / 9.0;
            }
          }
        }
        if (!opaque) continue;
        const auto bytes = [](const std::array<double, 3>& c) {
          return std::array<uint8_t, 3>{static_cast<uint8_t>(c[0] + 0.5), static_cast<uint8_t>(c[1] + 0.5),
                                        static_cast<uint8_t>(c[2] + 0.5)};
        };
        smoothTotal += labDifference(bytes(source), bytes(shown));
        ++neighbourhoods;
      }
    }
  }
  const double mean = total / static_cast<double>(pixels);
  const double smoothMean = smoothTotal / static_cast<double>(neighbourhoods);
  std::printf("mean colour difference (CIE76 Delta E) over %zu pixels: %.2f; over their 3x3 neighbourhoods: %.2f\n",
              pixels, mean, smoothMean);
  RecordProperty("meanDeltaE", std::to_string(mean));
  RecordProperty("meanDeltaE3x3", std::to_string(smoothMean));
  EXPECT_EQ(lost, 0u);
  // Palettes chosen by median cut and mapped to the nearest colour gave 6.70 and 5.36.
  EXPECT_LT(mean, 6.0);
  EXPECT_LT(smoothMean, 4.0);
}

}  // namespace
