/*
 * Checks the arithmetic behind a supersampled image: the row width after padding, the split into
 * tiles of at most 256 by 256 pixels, and the title that reports two timings. The padded width
 * decides how far apart rows lie in memory, so it shows up again in the tiles' byte offsets.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "render/Supersampled.h"

// Found by the test macros through the type's namespace.
static void PrintTo(const ImageTile& tile, std::ostream* out) {
  *out << "{x " << tile.x << ", y " << tile.y << ", " << tile.width << " x " << tile.height << ", byte "
       << tile.byteOffset << "}";
}

namespace {

TEST(PaddedRowWidth, RoundsUpToEven) {
  const int cases[][2] = {{0, 0}, {1, 2}, {2, 2}, {255, 256}, {640, 640}, {641, 642}};
  for (const auto& c : cases) {
    EXPECT_EQ(paddedRowWidth(c[0]), c[1]) << "width " << c[0];
  }
}

TEST(ImageTiles, CoverAFullWindowInThreeColumnsAndTwoRows) {
  const size_t row = 4 * 640;
  const std::vector<ImageTile> expected = {
      {0, 0, 256, 256, 0},
      {256, 0, 256, 256, 4 * 256},
      {512, 0, 128, 256, 4 * 512},
      {0, 256, 256, 224, 256 * row},
      {256, 256, 256, 224, 256 * row + 4 * 256},
      {512, 256, 128, 224, 256 * row + 4 * 512},
  };
  EXPECT_EQ(imageTiles(640, 480), expected);
}

// An odd width carries one padding pixel per row, so rows above the first tile row start
// 4 × 642 bytes apart, not 4 × 641.
TEST(ImageTiles, StepOverThePaddingPixelOfAnOddWidth) {
  // The tile itself stays 129 wide, 641 - 512, since padding is no part of the picture; just the
  // row step grows. The second tile row starts at 256 × 2568 = 657408.
  const size_t row = 4 * 642;
  const std::vector<ImageTile> tiles = imageTiles(641, 480);
  ASSERT_EQ(tiles.size(), 6u);
  EXPECT_EQ(tiles[2], (ImageTile{512, 0, 129, 256, 4 * 512}));
  EXPECT_EQ(tiles[3], (ImageTile{0, 256, 256, 224, 256 * row}));
  EXPECT_EQ(tiles[5], (ImageTile{512, 256, 129, 224, 256 * row + 4 * 512}));
}

TEST(ImageTiles, SmallAndEmptyImages) {
  EXPECT_EQ(imageTiles(1, 1), (std::vector<ImageTile>{{0, 0, 1, 1, 0}}));
  EXPECT_EQ(imageTiles(256, 256), (std::vector<ImageTile>{{0, 0, 256, 256, 0}}));
  EXPECT_EQ(imageTiles(257, 1).size(), 2u);
  EXPECT_TRUE(imageTiles(0, 480).empty());
  EXPECT_TRUE(imageTiles(640, 0).empty());
}

TEST(TimingTitle, ReadFirstThenWriteInWholeMillisecondsWithNewline) {
  struct Case {
    int64_t readTicks;
    int64_t writeTicks;
    const char* title;
  };
  // A millisecond is 733000 ticks and fractions are cut off, so 732999 ticks still read 0. The
  // last case gives 10^10 ms, which no 32-bit integer holds.
  const Case cases[] = {
      {0, 0, "read 0 ms, write 0 ms\n"},
      {733000 - 1, 733000, "read 0 ms, write 1 ms\n"},
      {12 * 733000 + 5, 3 * 733000, "read 12 ms, write 3 ms\n"},
      {733000LL * 10000000000LL, 7, "read 10000000000 ms, write 0 ms\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timingTitle(c.readTicks, c.writeTicks), c.title);
  }
  // regex_match has to cover the whole string, so stray text around the numbers fails too.
  EXPECT_TRUE(std::regex_match(timingTitle(99999999, 1234567), std::regex("read [0-9]+ ms, write [0-9]+ ms\n")));
}

}  // namespace
