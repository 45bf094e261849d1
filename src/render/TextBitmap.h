#pragma once

#include <string_view>
#include <vector>

#include "platform/GuiFont.h"

// The glyphs text is drawn with: glyphs[i] draws the character firstCharacter + i.
struct BitmapFont {
  int firstCharacter = 0;
  std::vector<platform::GlyphBitmap> glyphs;
};

// One line of text as a single bitmap for glBitmap, laid out as a GlyphBitmap.
struct TextBitmap {
  int width = 0;
  int height = 0;
  float originX = 0.0f;  // from the bitmap's lower left corner to the pen position at the start
  float originY = 0.0f;
  float advance = 0.0f;  // pen movement over the whole line
  std::vector<uint8_t> rows;
};

// Composes text into line: the bits set are those that drawing each character's glyph with its
// own glBitmap from the same raster position would set, and the line advances as far. A
// character without a glyph draws nothing and does not advance. The font's origins and
// advances must be whole pixels, as rasterizeGuiFont gives them.
void composeTextBitmap(const BitmapFont& font, std::string_view text, TextBitmap& line);

// Makes outline the bitmap of every pixel that text leaves clear next to one it sets (across,
// along or diagonally): one pixel wider on each side, drawn from the same raster position and
// advancing as far. Drawn dark around light text, it keeps the text readable over any picture;
// the two share no pixel, so neither hides the other whatever the depth test says.
void outlineTextBitmap(const TextBitmap& text, TextBitmap& outline);

// Draws line with one glBitmap at the current raster position and moves that position on by
// the line's advance. Leaves the pixel unpack state as it found it.
void drawTextBitmap(const TextBitmap& line);
