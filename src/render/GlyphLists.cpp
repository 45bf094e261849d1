#include "render/GlyphLists.h"

#include <GL/gl.h>

namespace {

// glBitmap reads its rows when the list is compiled, with the unpack state of that moment;
// the state itself is client state and is never recorded in a list.
void setTightUnpacking() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
}

void compileGlyph(const platform::GlyphBitmap& glyph, GLuint list) {
  const bool hasPixels = glyph.width > 0 && glyph.height > 0 && !glyph.rows.empty();
  glNewList(list, GL_COMPILE);
  glBitmap(hasPixels ? glyph.width : 0, hasPixels ? glyph.height : 0, glyph.originX, glyph.originY, glyph.advance,
           0.0f, hasPixels ? glyph.rows.data() : nullptr);
  glEndList();
}

}  // namespace

bool buildGlyphLists(const std::vector<platform::GlyphBitmap>& glyphs, unsigned int listBase) {
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  setTightUnpacking();
  bool allMade = true;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const GLuint list = listBase + static_cast<GLuint>(i);
    compileGlyph(glyphs[i], list);
    allMade = allMade && glIsList(list) == GL_TRUE;
  }
  glPopClientAttrib();
  return allMade;
}
