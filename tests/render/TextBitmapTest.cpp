#include "render/GlyphLists.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/GuiFont.h"
#include "support/OffscreenGl.h"

namespace {

constexpr int width = 160;
constexpr int height = 120;

// The lists for the characters 32 .. 126 at 1032, built under an unpack state that a
// texture upload elsewhere might have left behind.
class GlyphLists : public ::testing::Test {
 protected:
  void SetUp() override {
    offscreenGl(width, height);
    std::string error;
    ASSERT_TRUE(platform::rasterizeGuiFont(32, 95, glyphs, error)) << error;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    ASSERT_TRUE(buildGlyphLists(glyphs, 1032));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0, 0, 0);
  }
  void TearDown() override {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }

  // Draws text from the raster position (x, y) as the status lines do.
  void drawText(int x, int y, const std::string& text) {
    glRasterPos2i(x, y);
    glListBase(1000);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
  }

  float rasterX() {
    GLfloat position[4] = {};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    return position[0];
  }

  const platform::GlyphBitmap& glyphOf(char c) const { return glyphs.at(static_cast<size_t>(c - 32)); }

  std::vector<platform::GlyphBitmap> glyphs;
};

bool isDark(const std::vector<uint8_t>& pixels, int x, int y) {
  return pixels[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4] < 128;
}

bool bitSet(const platform::GlyphBitmap& glyph, int column, int row) {
  const int rowBytes = (glyph.width + 7) / 8;
  return (glyph.rows[row * rowBytes + column / 8] & (0x80 >> (column % 8))) != 0;
}

TEST_F(GlyphLists, GlyphIsDrawnPixelForPixelAtItsOrigin) {
  const platform::GlyphBitmap& t = glyphOf('T');
  drawText(50, 50, "T");
  const std::vector<uint8_t> pixels = readPixels(width, height);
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
  EXPECT_GT(dark, 0);
}

TEST_F(GlyphLists, TextAdvancesTheRasterPositionByTheAdvances) {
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
      if (x < 16 - 1) ++darkLeftOfStart;
      EXPECT_GE(y, 60 - 5) << "below the descenders at " << x;
      EXPECT_LE(y, 60 + 14) << "above the capitals at " << x;
    }
  }
  EXPECT_GT(dark, 50);
  EXPECT_EQ(darkLeftOfStart, 0);
}

TEST_F(GlyphLists, CharactersWithoutAListDrawNothing) {
  drawText(16, 60, "\n\t");
  const std::vector<uint8_t> pixels = readPixels(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) ASSERT_FALSE(isDark(pixels, x, y));
  }
  EXPECT_FLOAT_EQ(rasterX(), 16.0f);
}

TEST_F(GlyphLists, UnpackStateIsLeftAsItWas) {
  drawText(16, 60, "abc");
  GLint alignment = 0, rowLength = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  EXPECT_EQ(alignment, 8);
  EXPECT_EQ(rowLength, 3);
}

}  // namespace
