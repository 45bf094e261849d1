/*
 * Checks that referenceImageRect scales an image to the scene's full height, keeps its proportions
 * and centres it across, with a single parameterized test run over a table of cases.
 */
#include <gtest/gtest.h>

#include "state/SceneViewport.h"

namespace {

struct RectCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  SceneViewport scene;
  int imageWidth;
  int imageHeight;
  ImageRect expected;
};

class ReferenceImageRect : public testing::TestWithParam<RectCase> {};

TEST_P(ReferenceImageRect, FitsTheSceneHeightCentred) {
  const RectCase& c = GetParam();
  const ImageRect rect = referenceImageRect(c.scene, c.imageWidth, c.imageHeight);
  EXPECT_FLOAT_EQ(rect.x, c.expected.x);
  EXPECT_FLOAT_EQ(rect.y, c.expected.y);
  EXPECT_FLOAT_EQ(rect.width, c.expected.width);
  EXPECT_FLOAT_EQ(rect.height, c.expected.height);
}

// Row narrower: width 480 * 300 / 600 = 240, x (640 - 240) / 2 = 200. Row wider overhangs the
// scene: x (390 - 960) / 2 = -285.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReferenceImageRect,
    testing::Values(RectCase{"narrower", {0, 0, 640, 480}, 300, 600, {200.0f, 0.0f, 240.0f, 480.0f}},
                    RectCase{"wider", {0, 0, 390, 480}, 1000, 500, {-285.0f, 0.0f, 960.0f, 480.0f}},
                    RectCase{"same_aspect_scaled_up", {0, 0, 640, 480}, 64, 48, {0.0f, 0.0f, 640.0f, 480.0f}},
                    RectCase{"offset_scene", {10, 20, 100, 50}, 1, 1, {35.0f, 20.0f, 50.0f, 50.0f}},
                    RectCase{"odd_fraction", {0, 0, 101, 3}, 1, 3, {50.0f, 0.0f, 1.0f, 3.0f}},
                    RectCase{"empty_image", {0, 0, 640, 480}, 0, 10, {}},
                    RectCase{"empty_scene", {0, 0, 0, 480}, 10, 10, {}}),
    [](const testing::TestParamInfo<RectCase>& row) { return std::string(row.param.name); });

}  // namespace
