/*
 * Finds the desktop's sans-serif font through fontconfig and renders a run of its characters with
 * FreeType into 1-bit bitmaps. The match yields a path, a face index and a pixel size, which open
 * and size one face. Each character is then loaded into that face's one glyph slot and copied out
 * before the next load overwrites it. The first step that fails ends the run, and the caller's
 * glyphs are replaced only once the whole run has succeeded.
 */
#include "platform/GuiFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <memory>

namespace platform {

namespace {

// The size of a desktop's GUI font, in pixels.
constexpr double guiFontPixels = 11.0;

struct FontFile {
  std::string path;
  int faceIndex = 0;
  double pixels = guiFontPixels;
};

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPointer = std::unique_ptr<FcPattern, PatternDeleter>;

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using LibraryPointer = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;

struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePointer = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

// The font file fontconfig picks for the sans-serif family at the GUI size.
bool matchGuiFont(FontFile& font, std::string& error) {
  PatternPointer pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
  if (!pattern) {
    error = "fontconfig cannot describe a sans-serif font";
    return false;
  }
  // The size has to be in the pattern before the defaults are filled in, or they would supply
  // their own.
  FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, guiFontPixels);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPointer match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
    error = "no sans-serif font is installed";
    return false;
  }
  // file points into match, so the path is copied before match is destroyed on return.
  font.path = reinterpret_cast<const char*>(file);
  // A font file can hold several faces; where the match gives no index, 0 stays.
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &font.faceIndex);
  double pixels = 0.0;
  // A font with fixed sizes may match at another size than the one asked for, and is then used at
  // its own.
  if (FcPatternGetDouble(match.get(), FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch && pixels > 0.0) font.pixels = pixels;
  return true;
}

// Copies FreeType's 1-bit bitmap (rows top first) into the bottom-first layout of glBitmap.
void copyRowsBottomFirst(const FT_Bitmap& bitmap, GlyphBitmap& glyph) {
  // Whole bytes per row: 9 pixels take (9 + 7) / 8 = 2. The pitch may be larger, and its padding
  // is not copied.
  const size_t rowBytes = (static_cast<size_t>(bitmap.width) + 7) / 8;
  glyph.rows.assign(rowBytes * bitmap.rows, 0);
  // A negative pitch means the rows are stored bottom first; topRow is the top row either way.
  const unsigned char* topRow =
      bitmap.pitch >= 0 ? bitmap.buffer : bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1) * -bitmap.pitch;
  for (unsigned int row = 0; row < bitmap.rows; ++row) {
    const unsigned char* source = topRow + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    // Of 3 rows, row 0 goes to offset 2 * rowBytes and row 2 to offset 0.
    uint8_t* target = glyph.rows.data() + rowBytes * (bitmap.rows - 1 - row);
    for (size_t byte = 0; byte < rowBytes; ++byte) target[byte] = source[byte];
  }
}

bool rasterizeGlyph(FT_Face face, int character, GlyphBitmap& glyph, std::string& error) {
  // A character the font lacks gives index 0, the font's missing-glyph shape, rather than an
  // error.
  const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(character));
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
    error = "cannot render the character " + std::to_string(character);
    return false;
  }
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // A blank such as the space has no rows, so its pixel mode does not matter.
  if (bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
    error = "the font gives no 1-bit bitmap for the character " + std::to_string(character);
    return false;
  }
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  glyph.originX = static_cast<float>(-slot->bitmap_left);
  // bitmap_top counts rows from the baseline up to the top: a glyph 9 high with a top of 7 reaches
  // 2 rows below the baseline, so originY is 2.
  glyph.originY = static_cast<float>(glyph.height - slot->bitmap_top);
  // FreeType gives the advance in 64ths of a pixel: 448 is 7 pixels.
  glyph.advance = std::round(static_cast<float>(slot->advance.x) / 64.0f);
  copyRowsBottomFirst(bitmap, glyph);
  return true;
}

}  // namespace

bool rasterizeGuiFont(int first, int count, std::vector<GlyphBitmap>& glyphs, std::string& error) {
  FontFile font;
  if (!matchGuiFont(font, error)) return false;
  FT_Library rawLibrary = nullptr;
  if (FT_Init_FreeType(&rawLibrary) != 0) {
    error = "cannot start FreeType";
    return false;
  }
  LibraryPointer library(rawLibrary);
  FT_Face rawFace = nullptr;
  if (FT_New_Face(library.get(), font.path.c_str(), font.faceIndex, &rawFace) != 0) {
    error = font.path + ": cannot open the font";
    return false;
  }
  // Declared after library, so the face is released first; FT_Done_FreeType would otherwise free
  // it before its own deleter ran.
  FacePointer face(rawFace);
  const auto pixels = static_cast<FT_UInt>(std::lround(font.pixels));
  if (FT_Set_Pixel_Sizes(face.get(), 0, pixels) != 0) {
    error = font.path + ": the font has no " + std::to_string(pixels) + "-pixel size";
    return false;
  }
  // A count of zero or less gives an empty result and success.
  std::vector<GlyphBitmap> rasterized(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    if (!rasterizeGlyph(face.get(), first + i, rasterized[static_cast<size_t>(i)], error)) {
      error = font.path + ": " + error;
      return false;
    }
  }
  glyphs = std::move(rasterized);
  return true;
}

}  // namespace platform
