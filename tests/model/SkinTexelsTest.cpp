// The texels a skin texture is drawn with, and the levels of its mipmap chain.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/SkinTexels.h"

namespace {

using Texel = std::array<uint8_t, 4>;

SkinnedMesh skinWithOneTexel(const Texel& texel) {
  SkinnedMesh skin;
  skin.images = {RgbaImage{1, 1, {texel[0], texel[1], texel[2], texel[3]}}};
  return skin;
}

struct TexelCase {
  const char* name;
  Texel source;
  SkinTexture texture;
  Texel shown;
};

class ShownTexels : public testing::TestWithParam<TexelCase> {};

// Drawn texels are opaque, or clear black where a cut-out's alpha is below its cutoff (as the
// archive's see-through texels are); tints apply in linear light, so a half tint of sRGB 255
// is sRGB 188, not 128.
TEST_P(ShownTexels, AreOpaqueOrClearAndTintedInLinearLight) {
  const TexelCase& c = GetParam();
  const RgbaImage shown = shownTexels(skinWithOneTexel(c.source), c.texture);
  ASSERT_TRUE(shown.whole());
  EXPECT_EQ(Texel({shown.rgba[0], shown.rgba[1], shown.rgba[2], shown.rgba[3]}), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texels, ShownTexels,
    testing::Values(
        TexelCase{"opaqueTexelOfACutOut", {200, 40, 7, 255}, {0, {1, 1, 1}, true, 0.5f}, {200, 40, 7, 255}},
        TexelCase{"partlyClearAtTheCutoffIsWhole", {200, 40, 7, 128}, {0, {1, 1, 1}, true, 0.5f}, {200, 40, 7, 255}},
        TexelCase{"belowTheCutoffIsClearBlack", {200, 40, 7, 127}, {0, {1, 1, 1}, true, 0.5f}, {0, 0, 0, 0}},
        TexelCase{"aLowCutoffKeepsFaintTexels", {200, 40, 7, 30}, {0, {1, 1, 1}, true, 0.1f}, {200, 40, 7, 255}},
        TexelCase{"anOpaqueMaterialIgnoresAlpha", {200, 40, 7, 0}, {0, {1, 1, 1}, false, 0.5f}, {200, 40, 7, 255}},
        TexelCase{"tintInLinearLight", {255, 255, 0, 255}, {0, {0.5f, 0.0f, 1.0f}, true, 0.5f}, {188, 0, 0, 255}}),
    [](const testing::TestParamInfo<TexelCase>& c) { return std::string(c.param.name); });

// A texture naming no image, or an image whose bytes do not fill it, shows nothing rather
// than reading past the bytes.
TEST(ShownTexels, AreEmptyForAMissingOrShortImage) {
  SkinnedMesh skin = skinWithOneTexel({1, 2, 3, 255});
  EXPECT_FALSE(shownTexels(skin, {1}).whole());
  EXPECT_FALSE(shownTexels(skin, {-1}).whole());
  skin.images[0].width = 2;
  EXPECT_FALSE(shownTexels(skin, {0}).whole());
}

// Halving averages the texels each new one covers, odd sizes included (the last column's
// texels folded into the last texel), down to one texel that stays one.
TEST(HalvedImage, AveragesTheTexelsEachCoversDownToOne) {
  RgbaImage image{3, 2, {}};
  for (const uint8_t value : std::vector<uint8_t>{0, 30, 60, 90, 120, 150}) {
    image.rgba.insert(image.rgba.end(), {value, 0, 0, 255});
  }
  const RgbaImage half = halvedImage(image);
  ASSERT_EQ(half.width, 1);
  ASSERT_EQ(half.height, 1);
  EXPECT_EQ(half.rgba, (std::vector<uint8_t>{75, 0, 0, 255}));
  const RgbaImage one = halvedImage(half);
  EXPECT_EQ(one.width, 1);
  EXPECT_EQ(one.rgba, half.rgba);
  RgbaImage wide{4, 1, {10, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255}};
  const RgbaImage wideHalf = halvedImage(wide);
  ASSERT_EQ(wideHalf.width, 2);
  ASSERT_EQ(wideHalf.height, 1);
  EXPECT_EQ(wideHalf.rgba, (std::vector<uint8_t>{15, 0, 0, 0, 128, 128, 128, 255}));
}

}  // namespace
