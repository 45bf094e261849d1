// A line of text composed into one bitmap, so that a software renderer draws it with one call
// instead of one per glyph.

#include "render/TextBitmap.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

size_t rowBytes(int width) { return (static_cast<size_t>(width) + 7) / 8; }

// The glyph of character c, or null when the font has none.
const platform::GlyphBitmap* glyphOf(const BitmapFont& font, unsigned char c) {
  const int index = static_cast<int>(c) - font.firstCharacter;
  if (index < 0 || index >= static_cast<int>(font.glyphs.size())) return nullptr;
  return &font.glyphs[static_cast<size_t>(index)];
}

bool hasPixels(const platform::GlyphBitmap& glyph) {
  return glyph.width > 0 && glyph.height > 0 && glyph.rows.size() >= rowBytes(glyph.width) * glyph.height;
}

// Where each glyph's lower left corner lies relative to the line's starting pen position,
// passed to place(glyph, left, bottom) for every glyph with pixels; returns the line's advance.
template <typename Place>
int placeGlyphs(const BitmapFont& font, std::string_view text, const Place& place) {
  int pen = 0;
  for (char c : text) {
    const platform::GlyphBitmap* glyph = glyphOf(font, static_cast<unsigned char>(c));
    if (glyph == nullptr) continue;
    if (hasPixels(*glyph)) {
      place(*glyph, pen - static_cast<int>(std::lround(glyph->originX)),
            -static_cast<int>(std::lround(glyph->originY)));
    }
    pen += static_cast<int>(std::lround(glyph->advance));
  }
  return pen;
}

// ORs the glyph's rows into the line's at column left and row bottom of the line.
void copyGlyphBits(const platform::GlyphBitmap& glyph, int left, int bottom, TextBitmap& line) {
  const size_t sourceBytes = rowBytes(glyph.width);
  const size_t targetBytes = rowBytes(line.width);
  for (int row = 0; row < glyph.height; ++row) {
    const uint8_t* source = glyph.rows.data() + sourceBytes * static_cast<size_t>(row);
    uint8_t* target = line.rows.data() + targetBytes * static_cast<size_t>(bottom + row);
    for (int column = 0; column < glyph.width; ++column) {
      if ((source[column / 8] & (0x80 >> (column % 8))) == 0) continue;
      const int x = left + column;
      target[x / 8] = static_cast<uint8_t>(target[x / 8] | (0x80 >> (x % 8)));
    }
  }
}

// Calls visit(x, y) for each pixel the bitmap sets, x from the left, y from the bottom row.
template <typename Visit>
void forEachSetPixel(const TextBitmap& bitmap, const Visit& visit) {
  const size_t bytes = rowBytes(bitmap.width);
  for (int y = 0; y < bitmap.height; ++y) {
    const uint8_t* row = bitmap.rows.data() + bytes * static_cast<size_t>(y);
    for (int x = 0; x < bitmap.width; ++x) {
      if ((row[x / 8] & (0x80 >> (x % 8))) != 0) visit(x, y);
    }
  }
}

void setPixel(TextBitmap& bitmap, int x, int y, bool on) {
  uint8_t& byte = bitmap.rows[rowBytes(bitmap.width) * static_cast<size_t>(y) + static_cast<size_t>(x / 8)];
  const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
  byte = static_cast<uint8_t>(on ? byte | bit : byte & ~bit);
}

}  // namespace

void composeTextBitmap(const BitmapFont& font, std::string_view text, TextBitmap& line) {
  int left = 0;
  int bottom = 0;
  int right = 0;
  int top = 0;
  bool any = false;
  const int advance = placeGlyphs(font, text, [&](const platform::GlyphBitmap& glyph, int x, int y) {
    left = any ? std::min(left, x) : x;
    bottom = any ? std::min(bottom, y) : y;
    right = any ? std::max(right, x + glyph.width) : x + glyph.width;
    top = any ? std::max(top, y + glyph.height) : y + glyph.height;
    any = true;
  });
  line.width = right - left;
  line.height = top - bottom;
  line.originX = static_cast<float>(-left);
  line.originY = static_cast<float>(-bottom);
  line.advance = static_cast<float>(advance);
  line.rows.assign(rowBytes(line.width) * static_cast<size_t>(line.height), 0);
  placeGlyphs(font, text, [&](const platform::GlyphBitmap& glyph, int x, int y) {
    copyGlyphBits(glyph, x - left, y - bottom, line);
  });
}

void outlineTextBitmap(const TextBitmap& text, TextBitmap& outline) {
  const bool empty = text.width == 0 || text.height == 0;
  outline.width = empty ? 0 : text.width + 2;
  outline.height = empty ? 0 : text.height + 2;
  outline.originX = text.originX + (empty ? 0.0f : 1.0f);
  outline.originY = text.originY + (empty ? 0.0f : 1.0f);
  outline.advance = text.advance;
  outline.rows.assign(rowBytes(outline.width) * static_cast<size_t>(outline.height), 0);
  // The text's pixel (x, y) is the outline's (x + 1, y + 1): each one sets its eight neighbours
  // and itself, and the text's own pixels are then cleared.
  forEachSetPixel(text, [&](int x, int y) {
    for (int row = y; row <= y + 2; ++row) {
      for (int column = x; column <= x + 2; ++column) setPixel(outline, column, row, true);
    }
  });
  forEachSetPixel(text, [&](int x, int y) { setPixel(outline, x + 1, y + 1, false); });
}

void drawTextBitmap(const TextBitmap& line) {
  const bool empty = line.width == 0 || line.height == 0;
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glBitmap(empty ? 0 : line.width, empty ? 0 : line.height, line.originX, line.originY, line.advance, 0.0f,
           empty ? nullptr : line.rows.data());
  glPopClientAttrib();
}
