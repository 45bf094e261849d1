#include "platform/GuiFont.h"

#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <vector>

namespace {

using platform::GlyphBitmap;

const std::vector<GlyphBitmap>& guiGlyphs() {
  static const std::vector<GlyphBitmap> glyphs = [] {
    std::vector<GlyphBitmap> rasterized;
    std::string error;
    EXPECT_TRUE(platform::rasterizeGuiFont(32, 95, rasterized, error)) << error;
    return rasterized;
  }();
  return glyphs;
}

const GlyphBitmap& glyphOf(char c) { return guiGlyphs().at(static_cast<size_t>(c - 32)); }

// Set pixels of one row, row 0 being the bottom row.
int pixelsInRow(const GlyphBitmap& glyph, int row) {
  const int rowBytes = (glyph.width + 7) / 8;
  int count = 0;
  for (int byte = 0; byte < rowBytes; ++byte)
    count += static_cast<int>(std::bitset<8>(glyph.rows[row * rowBytes + byte]).count());
  return count;
}

TEST(GuiFont, GivesOneGlyphPerCharacterInTheBitmapLayout) {
  ASSERT_EQ(guiGlyphs().size(), 95u);
  for (size_t i = 0; i < guiGlyphs().size(); ++i) {
    const GlyphBitmap& glyph = guiGlyphs()[i];
    const char c = static_cast<char>(32 + i);
    EXPECT_EQ(glyph.rows.size(), static_cast<size_t>(glyph.height * ((glyph.width + 7) / 8))) << c;
    EXPECT_GT(glyph.advance, 0.0f) << c;
    // A GUI font at about 11 pixels: no glyph is taller than two lines.
    EXPECT_LE(glyph.height, 22) << c;
    if (c != ' ') {
      EXPECT_GT(glyph.width, 0) << c;
      EXPECT_GT(glyph.height, 0) << c;
    }
  }
}

TEST(GuiFont, SpaceMovesThePenWithoutPixels) {
  const GlyphBitmap& space = glyphOf(' ');
  int set = 0;
  for (int row = 0; row < space.height; ++row) set += pixelsInRow(space, row);
  EXPECT_EQ(set, 0);
  EXPECT_GT(space.advance, 0.0f);
}

TEST(GuiFont, LettersAdvanceAndWideLettersAdvanceFurther) {
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_GT(glyphOf(c).advance, 0.0f) << c;
  for (char c = 'a'; c <= 'z'; ++c) EXPECT_GT(glyphOf(c).advance, 0.0f) << c;
  EXPECT_GT(glyphOf('W').advance, glyphOf('i').advance);
  EXPECT_GT(glyphOf('m').advance, glyphOf('l').advance);
}

TEST(GuiFont, RowsRunBottomFirst) {
  // T is wide at the top and narrow at the bottom; L the other way round.
  const GlyphBitmap& t = glyphOf('T');
  EXPECT_GT(pixelsInRow(t, t.height - 1), pixelsInRow(t, 0));
  const GlyphBitmap& l = glyphOf('L');
  EXPECT_GT(pixelsInRow(l, 0), pixelsInRow(l, l.height - 1));
}

TEST(GuiFont, OriginPlacesTheBaseline) {
  // Capitals stand on the baseline; descenders reach below it, so their lower edge lies
  // below the pen.
  EXPECT_EQ(glyphOf('H').originY, 0.0f);
  EXPECT_GT(glyphOf('g').originY, 0.0f);
  EXPECT_GT(glyphOf('p').originY, 0.0f);
  // The underscore lies at or below the baseline, the quote high above it.
  EXPECT_GE(glyphOf('_').originY, 0.0f);
  EXPECT_LT(glyphOf('\'').originY, -3.0f);
}

}  // namespace
