// Tests of a line of text composed into one bitmap: the bits, the origin, the advance.

#include "render/TextBitmap.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GuiFont.h"
#include "support/OffscreenGl.h"

namespace {

// The projection below spans the same size, so one unit is one pixel and raster positions are
// pixel coordinates from the bottom left.
constexpr int width = 160;
constexpr int height = 120;

// The GUI font's characters 32 .. 126 on a white pixel grid, drawn in black, under an unpack
// state that a texture upload elsewhere might have left behind.
class TextBitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    offscreenGl(width, height);
    font.firstCharacter = 32;
    std::string error;
    // A failure here ends SetUp, and the test body is then skipped; TearDown still runs.
    ASSERT_TRUE(platform::rasterizeGuiFont(32, 95, font.glyphs, error)) << error;
    // Under this state OpenGL would look for bitmap rows 8 bytes apart, so a bitmap drawn without
    // setting its own unpack values would come out garbled.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // clear() empties just the colour buffer, so with the depth test on a second drawing at the
    // same depth could be rejected.
    glDisable(GL_DEPTH_TEST);
    clear();
  }
  void TearDown() override {
    // Back to OpenGL's initial unpack values, 4 and 0.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glEnable(GL_DEPTH_TEST);
  }

  void clear() {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glRasterPos latches the current colour, so black has to be set before the raster position
    // is.
    glColor3f(0, 0, 0);
  }

  // Draws text composed into one bitmap from the raster position (x, y).
  void drawText(int x, int y, const std::string& text) {
    TextBitmap line;
    composeTextBitmap(font, text, line);
    glRasterPos2i(x, y);
    drawTextBitmap(line);
  }

  // Draws text one glyph at a time with its own glBitmap from the raster position (x, y).
  void drawGlyphByGlyph(int x, int y, const std::string& text) {
    glRasterPos2i(x, y);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (char c : text) {
      // Going through unsigned char turns \xff into 255 and index 223, which is skipped like \x7f
      // (index 95) and \n (index -22).
      const int index = static_cast<unsigned char>(c) - 32;
      if (index < 0 || index >= 95) continue;
      const platform::GlyphBitmap& glyph = font.glyphs[static_cast<size_t>(index)];
      // A glyph without pixels, such as a space, still goes through glBitmap with size 0 because
      // that call also moves the raster position by the advance.
      const bool hasPixels = glyph.width > 0 && glyph.height > 0;
      glBitmap(hasPixels ? glyph.width : 0, hasPixels ? glyph.height : 0, glyph.originX, glyph.originY, glyph.advance,
               0.0f, hasPixels ? glyph.rows.data() : nullptr);
    }
  }

  float rasterX() {
    GLfloat position[4] = {};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    return position[0];
  }

  // For a character below 32 the index wraps to a huge value and at() throws.
  const platform::GlyphBitmap& glyphOf(char c) const { return font.glyphs.at(static_cast<size_t>(c - 32)); }

  BitmapFont font;
};

bool isDark(const std::vector<uint8_t>& pixels, int x, int y) {
  // Four bytes a pixel, of which the red one is enough for black on white. Pixel (2, 1) is at byte
  // (160 + 2) × 4 = 648.
  return pixels[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4] < 128;
}

bool bitSet(const platform::GlyphBitmap& glyph, int column, int row) {
  // Rows are padded to whole bytes and the leftmost pixel is the highest bit: with width 10 a row
  // takes 2 bytes, and column 9 is bit 0x40 of the second.
  const int rowBytes = (glyph.width + 7) / 8;
  return (glyph.rows[row * rowBytes + column / 8] & (0x80 >> (column % 8))) != 0;
}

TEST_F(TextBitmapTest, GlyphIsDrawnPixelForPixelAtItsOrigin) {
  const platform::GlyphBitmap& t = glyphOf('T');
  drawText(50, 50, "T");
  const std::vector<uint8_t> pixels = readPixels(width, height);
  // The glyph's origin lands on the raster position, so its lower left pixel lies the origin's
  // distance to the left and below. Bitmap rows run upwards, as y does.
  const int left = 50 - static_cast<int>(t.originX);
  const int bottom = 50 - static_cast<int>(t.originY);
  int dark = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int column = x - left;
      const int row = y - bottom;
      const bool inGlyph = column >= 0 && column < t.width && row >= 0 && row < t.height && bitSet(t, column, row);
      ASSERT_EQ(isDark(pixels, x, y), inGlyph) << "pixel " << x << "," << y;
      dark += inGlyph ? 1 : 0;
    }
  }
  // Without this, a glyph with no bits set would pass the comparison above.
  EXPECT_GT(dark, 0);
}

TEST_F(TextBitmapTest, TextAdvancesTheRasterPositionByTheAdvances) {
  const std::string text = "Current bone: hip";
  float advances = 0.0f;
  for (char c : text) advances += glyphOf(c).advance;
  drawText(16, 60, text);
  EXPECT_FLOAT_EQ(rasterX(), 16.0f + advances);
  const std::vector<uint8_t> pixels = readPixels(width, height);
  int dark = 0, darkLeftOfStart = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!isDark(pixels, x, y)) continue;
      ++dark;
      // One pixel of slack, as a glyph may reach slightly left of the pen.
      if (x < 16 - 1) ++darkLeftOfStart;
      EXPECT_GE(y, 60 - 5) << "below the descenders at " << x;
      EXPECT_LE(y, 60 + 14) << "above the capitals at " << x;
    }
  }
  EXPECT_GT(dark, 50);
  EXPECT_EQ(darkLeftOfStart, 0);
}

// Glyphs that reach left of the pen or below the baseline, spaces at either end, characters
// without a glyph between others, text that runs past the right and top edges.
TEST_F(TextBitmapTest, OneBitmapSetsTheBitsOfTheGlyphsDrawnOneByOne) {
  const struct {
    const char* text;
    int x;
    int y;
  } cases[] = {
      {"jgpqy_,;", 20, 60},
      {"  Wide  ", 3, 3},
      {"a\nb\tc\x7f"
       "d\xff"
       "e",
       30, 40},
      {"fj//\\\\||", 0, 100},
      {"Current clip plane position: -12345.68, 0.50, 99999.99", 10, 50},
      {"TTTT", 140, 110},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    clear();
    drawGlyphByGlyph(c.x, c.y, c.text);
    const float expectedAdvance = rasterX();
    const std::vector<uint8_t> expected = readPixels(width, height);
    clear();
    drawText(c.x, c.y, c.text);
    EXPECT_FLOAT_EQ(rasterX(), expectedAdvance);
    EXPECT_TRUE(readPixels(width, height) == expected);
  }
}

// Text drawn whole, then its outline alone from the same place: the outline's pixels are
// exactly those next to the text's (across, along or diagonally) that the text leaves clear,
// at the window's edges too, and it advances as far.
TEST_F(TextBitmapTest, OutlineSetsThePixelsNextToTheTextAndNoneOfItsOwn) {
  const struct {
    const char* text;
    int x;
    int y;
  } cases[] = {{"Current bone: l_arm_lower", 10, 60}, {"jgpqy_,;", 0, 1}, {"TTTT", 140, 110}, {"", 30, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextBitmap text;
    composeTextBitmap(font, c.text, text);
    TextBitmap outline;
    outlineTextBitmap(text, outline);
    clear();
    glRasterPos2i(c.x, c.y);
    drawTextBitmap(text);
    const float textAdvance = rasterX();
    const std::vector<uint8_t> textPixels = readPixels(width, height);
    clear();
    glRasterPos2i(c.x, c.y);
    drawTextBitmap(outline);
    EXPECT_FLOAT_EQ(rasterX(), textAdvance);
    const std::vector<uint8_t> outlinePixels = readPixels(width, height);
    const auto nextToText = [&](int x, int y) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx;
          const int ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < width && ny < height && isDark(textPixels, nx, ny)) return true;
        }
      }
      return false;
    };
    int outlined = 0;
    for (int y = 1; y < height - 1; ++y) {
      for (int x = 1; x < width - 1; ++x) {
        const bool expected = !isDark(textPixels, x, y) && nextToText(x, y);
        ASSERT_EQ(isDark(outlinePixels, x, y), expected) << x << ", " << y;
        outlined += expected ? 1 : 0;
      }
    }
    EXPECT_EQ(outlined > 0, std::string(c.text) != "");
  }
}

TEST_F(TextBitmapTest, TextWithoutGlyphsDrawsNothingAndStaysPut) {
  // Characters without a glyph add no advance, while spaces draw nothing but still move the pen,
  // so three of them shift it by three advances.
  const struct {
    std::string text;
    int spaces;
  } cases[] = {{"\n\t", 0}, {"", 0}, {"   ", 3}};
  for (const auto& [text, spaces] : cases) {
    clear();
    drawText(16, 60, text);
    const std::vector<uint8_t> pixels = readPixels(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) ASSERT_FALSE(isDark(pixels, x, y));
    }
    EXPECT_FLOAT_EQ(rasterX(), 16.0f + static_cast<float>(spaces) * glyphOf(' ').advance);
  }
}

TEST_F(TextBitmapTest, UnpackStateIsLeftAsItWas) {
  drawText(16, 60, "abc");
  // Starting from 0, which differs from both expected values, a query that wrote nothing would
  // fail the test.
  GLint alignment = 0, rowLength = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  EXPECT_EQ(alignment, 8);
  EXPECT_EQ(rowLength, 3);
}

}  // namespace
