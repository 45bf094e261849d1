#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One glyph as a 1-bit bitmap for glBitmap: rows bottom first, each row padded to a whole
// byte, most significant bit leftmost.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  float originX = 0.0f;  // from the glyph's lower left corner to the pen position
  float originY = 0.0f;
  float advance = 0.0f;  // pen movement to the next glyph, in pixels
  std::vector<uint8_t> rows;
};

// Rasterises the characters first .. first + count - 1 of the desktop's GUI font (the
// sans-serif face at about 11 pixels). On failure returns false and says why in error.
bool rasterizeGuiFont(int first, int count, std::vector<GlyphBitmap>& glyphs, std::string& error);

}  // namespace platform
